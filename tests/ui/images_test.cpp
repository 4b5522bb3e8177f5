// tests/ui/images_test.cpp: the picture preview control: where its pictures
// and caption go, its measured heights, its thumbnails (decoded on bind,
// tallest first, incomplete single pictures dropped) and its painting.
#include "media/codecs.h"
#include "render/paint_helpers.h"
#include "ui/control_host.h"
#include "ui/images.h"
#include "support/oriented_jpeg.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Makes a one-colour opaque surface, which `encoded` turns into a picture that the preview control
// has to decode again. The placing test works on rectangles alone. The control tests put an Images
// control into a host first, because its thumbnails are made when it is bound there, and then look
// at the thumbnails or at painted pixels.
pix::surface grey(int width, int height)
{
    pix::surface s;
    EXPECT_TRUE(s.allocate(width, height, /*has_alpha=*/false));
    // Each row is looked up through row(y), so the fill does not depend on how far apart the rows
    // lie in memory.
    for (int y = 0; y < height; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(s.row(y)), width, 0xFF406080u);
    return s;
}

pix::image encoded(int width, int height)
{
    pix::codecs set;
    return set.surface_to_image(grey(width, height));
}

TEST(ImagesPlace, CaptionBesideOnePictureUnderSeveralAloneWithout)
{
    const pix::recti r{0, 0, 344, 180};
    const auto none = ui::place_images(0, true, r, 0);
    EXPECT_EQ(none.text, (pix::recti{16, 0, 328, 180}));
    const auto silent = ui::place_images(1, false, r, 0);
    EXPECT_EQ(silent.pictures, (pix::recti{16, 16, 328, 164})) << "no caption: the pictures take the band";

    const auto one = ui::place_images(1, true, r, 0);
    EXPECT_EQ(one.pictures, (pix::recti{16, 16, 180, 164})) << "a square as wide as the band is high";
    // The space right of the picture runs from 180 to 344, 164 wide. A caption of 140 leaves 12 on
    // either side: 192 to 332.
    EXPECT_EQ(one.text, (pix::recti{192, 0, 332, 180})) << "344 - 180 - 24 wide, centred in the rest";

    const auto three = ui::place_images(3, true, r, 40);
    // The caption's height of 40 and 4 more are taken off the bottom: 180 - 44 = 136. The pictures
    // end 8 above that.
    EXPECT_EQ(three.text, (pix::recti{16, 136, 344, 180}));
    EXPECT_EQ(three.pictures, (pix::recti{16, 16, 328, 128}));
}

TEST(ImagesControl, MeasuresByWidthAndDecodesTallestFirst)
{
    ui::control_host host;
    const pix::image wide = encoded(300, 100);
    const pix::image tall = encoded(60, 120);
    auto images = std::make_shared<ui::Images>(host, std::vector<pix::image>{wide, tall}, "Two pictures");
    EXPECT_EQ(images->measure({}, 150), (pix::sizei{150, 118}));
    EXPECT_EQ(images->measure({}, 400), (pix::sizei{400, 180}));

    host.set_controls({images});
    ASSERT_EQ(images->thumbnails().size(), 2u);
    EXPECT_EQ(images->thumbnails()[0].height, 120) << "tallest first; small pictures keep their size";
    EXPECT_NEAR(images->thumbnails()[1].width, 256, 1) << "fitted into 256 x 256";
    // 300 x 100 scaled to 256 wide gives a height of 85.3, cut to 85. That is less than 120, so
    // the picture given first comes second.
    EXPECT_EQ(images->thumbnails()[1].height, 85);

    auto dropped = std::make_shared<ui::Images>(host, pix::image{}, "Nothing to show here");
    const pix::sizei size = dropped->measure({}, 300);
    EXPECT_EQ(size.cx, 300);
    EXPECT_GT(size.cy, 16) << "the caption's height plus 16";
    EXPECT_LT(size.cy, 64);
    host.set_controls({dropped});
    EXPECT_TRUE(dropped->thumbnails().empty()) << "an incomplete picture is not kept";
}

// A photo straight from its file (the editor's) is previewed as it is
// seen: one stored on its side (Orientation 6) stands upright, its stored
// top-left corner (dark) at the top right.
TEST(ImagesControl, ShowsAPhotoAsItIsSeen)
{
    ui::control_host host;
    // Stored 120 wide and 80 high; turned upright it must come out 80 wide and 120 high.
    const std::string bytes = test_support::oriented_jpeg(120, 80, 6);
    te::blob blob;
    blob.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    auto images = std::make_shared<ui::Images>(host, pix::image(std::move(blob)), "Save Changes");
    host.set_controls({images});
    ASSERT_EQ(images->thumbnails().size(), 1u);
    const pix::surface& shown = images->thumbnails()[0];
    ASSERT_EQ(shown.width, 80);
    ASSERT_EQ(shown.height, 120);
    // Adds the three colour bytes of a four-byte pixel, so their order does not matter. The sum
    // runs from 0 to 765, and 150 separates the dark corner from the rest.
    const auto brightness = [&](int x, int y) {
        const std::uint8_t* p = shown.row(y) + x * 4;
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(brightness(shown.width - 3, 2), 150) << "the stored top-left corner, seen at the top right";
    EXPECT_GT(brightness(2, 2), 150);
}

TEST(ImagesControl, PaintsTheBandAcrossTheMarginsAndTheThumbnail)
{
    ui::control_host host;
    auto images = std::make_shared<ui::Images>(host, encoded(64, 64), "");
    host.set_controls({images});
    // The bounds run from 40 to 240. With 32 more on each side the band covers x = 8 to 271, which
    // is why pixels 7 and 272 must still be black.
    images->set_bounds({40, 0, 240, 120});
    QImage image(320, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The context lives in its own block, so it is gone before the pixels are read.
        ui::draw_context context(image);
        images->draw(context, {0, 0});
    }
    EXPECT_EQ(image.pixel(7, 60) & 0xFFFFFF, 0x000000u) << "the band reaches 32 beyond the bounds";
    EXPECT_EQ(image.pixel(8, 60) & 0xFFFFFF, 0x999999u) << "picture band colour";
    EXPECT_EQ(image.pixel(271, 60) & 0xFFFFFF, 0x999999u);
    EXPECT_EQ(image.pixel(272, 60) & 0xFFFFFF, 0x000000u);
    // The middle of the bounds: x = (40 + 240) / 2, y = 120 / 2. The colour is that of `grey`,
    // with a margin of 6 for small changes on the way through encoding and painting.
    const QRgb centre = image.pixel(140, 60);
    EXPECT_NEAR(qRed(centre), 0x40, 6) << "the thumbnail sits in the middle";
    EXPECT_NEAR(qGreen(centre), 0x60, 6);
    EXPECT_NEAR(qBlue(centre), 0x80, 6);
}

}  // namespace
