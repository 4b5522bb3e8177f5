// tests/render/texture_test.cpp: which textures pictures and surfaces
// become, on the recording backend.
#include "foundation/error_log.h"
#include "media/surface.h"
#include "metadata/image.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "support/png_picture.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using test_support::png_of;

// Pins down the size, format and kind a texture takes from a surface, an encoded picture or an
// empty request, and what stays when creation fails. Each test of the fixture gets a fresh
// recording backend, so counts and textures never carry over between tests. The canvas test at the
// end hands a backend of its own to the canvas instead.
class Textures : public testing::Test {
protected:
    render::recording_backend m_gpu;
};

TEST_F(Textures, SurfaceAlphaChoosesTheKind)
{
    pix::surface picture;
    ASSERT_TRUE(picture.allocate(4, 3, /*has_alpha=*/true));
    render::texture t;
    ASSERT_TRUE(t.create(m_gpu, picture));
    EXPECT_EQ(t.kind(), render::kind_with_alpha);
    EXPECT_EQ(t.gpu()->format(), render::texture_format::bgra);
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.height(), 3);

    // Only the flag changes, and the same texture object is created again, so the second create
    // must replace both the kind and the format left by the first.
    picture.has_alpha = false;
    ASSERT_TRUE(t.create(m_gpu, picture));
    EXPECT_EQ(t.kind(), render::kind_opaque);
    EXPECT_EQ(t.gpu()->format(), render::texture_format::bgrx);
}

TEST_F(Textures, EmptyKindsPickTheirFormat)
{
    render::texture t;
    // This kind shares the bgrx format with opaque textures, so the format alone can't tell them
    // apart; the kind must be kept beside it.
    ASSERT_TRUE(t.create_empty(m_gpu, {8, 8}, render::kind_packed_yuv));
    EXPECT_EQ(t.kind(), render::kind_packed_yuv);
    EXPECT_EQ(t.gpu()->format(), render::texture_format::bgrx);
    ASSERT_TRUE(t.create_empty(m_gpu, {8, 8}, render::kind_with_alpha));
    EXPECT_EQ(t.gpu()->format(), render::texture_format::bgra);
}

TEST_F(Textures, InvalidInputLeavesTheValueAndCallsNothing)
{
    render::texture t;
    ASSERT_TRUE(t.create_empty(m_gpu, {8, 8}, render::kind_opaque));
    // Counted after the valid texture is made, so the comparison at the end covers only the
    // failing calls.
    const int made = m_gpu.textures_made();
    te::blob junk;
    // 27 bytes: the 8-byte PNG signature, 18 characters of text and the literal's closing zero.
    junk.assign("\x89PNG\r\n\x1a\n-not-a-png-at-all-", 27);
    // All the creates run here, in order and on the same texture, while the array is initialised;
    // the loop below only reads the stored results. Junk given without a size fails as incomplete,
    // while junk with a size and format gets as far as decoding.
    const struct {
        const char* name;
        platform::result<void> outcome;
        const char* failure;
    } cases[] = {
        {"InvalidSurface", t.create(m_gpu, pix::surface()), "the surface holds no picture"},
        {"NoPicture", t.create(m_gpu, pix::image()), "the picture is incomplete"},
        {"NoPictureFitted", t.create(m_gpu, pix::image(), pix::sizei{10, 10}), "the picture is incomplete"},
        {"CutPng", t.create(m_gpu, pix::image(junk)), "the picture is incomplete"},
        {"NotAPng", t.create(m_gpu, pix::image(junk, 4, 4, pix::format_png)), "the picture does not decode"},
        {"NotAPngFitted", t.create(m_gpu, pix::image(junk, 4, 4, pix::format_png), pix::sizei{2, 2}),
         "the picture does not decode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.outcome.ok());
        EXPECT_EQ(c.outcome.text(), c.failure);
    }
    EXPECT_EQ(m_gpu.textures_made(), made);
    EXPECT_EQ(t.width(), 8) << "the old texture stays";
}

TEST_F(Textures, PicturesDecodeAtFullSizeOrFitted)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 128));
    const pix::image png = png_of(picture);
    ASSERT_TRUE(png.is_complete());

    render::texture t;
    ASSERT_TRUE(t.create(m_gpu, png));
    EXPECT_EQ(t.width(), 40);
    EXPECT_EQ(t.kind(), render::kind_with_alpha);
    // Fitting keeps the proportions: 40 x 20 into 10 x 10 scales by the smaller ratio, 10/40,
    // giving 10 x 5.
    ASSERT_TRUE(t.create(m_gpu, png, pix::sizei{10, 10}));
    EXPECT_EQ(t.width(), 10);
    EXPECT_EQ(t.height(), 5);
}

TEST_F(Textures, MovingHandsTheTextureOver)
{
    render::texture a;
    ASSERT_TRUE(a.create_empty(m_gpu, {8, 4}, render::kind_packed_yuv));
    // Taken before the move, since the source is empty afterwards; the same address in b shows
    // that no second texture was made.
    const auto* gpu = a.gpu().get();
    render::texture b;
    b = std::move(a);
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(a.width(), 0);
    EXPECT_EQ(b.gpu().get(), gpu);
    EXPECT_EQ(b.kind(), render::kind_packed_yuv);
}

TEST(CanvasTextures, BuiltInPicturesLoadAndMissingOnesAreEmpty)
{
    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(), true);
    const auto shadow = canvas.load_png_texture("drop_shadow.png");
    EXPECT_EQ(shadow.width(), 164);
    EXPECT_EQ(shadow.kind(), render::kind_with_alpha);
    EXPECT_EQ(canvas.load_png_texture("inner_edge.png").width(), 256);
    EXPECT_TRUE(canvas.load_png_texture("no-such.png").is_empty());

    // With no device created, the request yields an empty texture.
    render::canvas without_device;
    EXPECT_TRUE(without_device.create_empty_texture({8, 8}, 1).is_empty());
}

}  // namespace
