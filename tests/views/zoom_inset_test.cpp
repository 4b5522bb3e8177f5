// tests/views/zoom_inset_test.cpp: where the zoom inset goes and how
// opaque it becomes for a photo larger or smaller than the view, while
// zooming and in full screen; what it draws on the recording backend.
#include "views/zoom_inset.h"

#include "metadata/image.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "support/png_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

// The size and the rectangle describe the same area from the origin, so the expected places need
// no offset.
te::zoom_view view_of(int width, int height, bool zooming = false, bool full_screen = false)
{
    return {{width, height}, {0, 0, width, height}, zooming, full_screen};
}

// The photo is shown at a quarter of its size on each side, so 4000 x 3000 appears as 1000 x 750
// and fits the view of 1200 x 800. The picture itself is left for the caller to set.
te::zoom_subject photo(int width, int height)
{
    te::zoom_subject s;
    s.is_photo = true;
    s.pixel_size = {width, height};
    s.shown = {0, 0, width / 4, height / 4};
    return s;
}

// One row of the table: a view and a photo go in, and the three results that `PlacesAndFades`
// checks come out.
struct inset_case {
    const char* name;
    te::zoom_view view;
    pix::sizei pixels;
    pix::recti place;   // the full inset
    int opacity;   // the fade's target
    pix::recti target;  // the rectangle's target
};

// In the 1200 x 800 view the longer side of the full inset is 200, so 4000 x 3000 becomes 200 x
// 150, placed at (8, 8). Without zooming the target is half of that, 100 x 75, at opacity 32;
// zooming brings the full size at 150. A photo of 800 x 600 fits the view, so its fade aims at 0
// and its rectangle shrinks to its own corner.
const inset_case inset_cases[] = {
    {"LargerPhotoHintsAtHalfSize", view_of(1200, 800), {4000, 3000}, {8, 8, 208, 158}, 32, {8, 8, 108, 83}},
    {"ZoomingInFullScreenSitsLower", view_of(1200, 800, true, true), {4000, 3000}, {8, 32, 208, 182}, 150,
     {8, 32, 208, 182}},
    {"ZoomingInAWindowStaysAtEight", view_of(1200, 800, true, false), {4000, 3000}, {8, 8, 208, 158}, 150,
     {8, 8, 208, 158}},
    {"SmallerPhotoCollapsesToAPoint", view_of(1200, 800), {800, 600}, {8, 8, 208, 158}, 0, {8, 8, 8, 8}},
    {"NarrowViewClampsTheSideTo80", view_of(100, 800), {4000, 3000}, {8, 8, 88, 68}, 32, {8, 8, 48, 38}},
    {"RotatedPhotoKeepsItsTurnedAspect", view_of(1200, 800), {3000, 4000}, {8, 8, 158, 208}, 32, {8, 8, 83, 108}},
};

class ZoomInset : public testing::TestWithParam<inset_case> {};

TEST_P(ZoomInset, PlacesAndFades)
{
    const inset_case& c = GetParam();
    const te::zoom_subject subject = photo(c.pixels.cx, c.pixels.cy);
    EXPECT_EQ(te::zoom_place(c.view, c.pixels), c.place);

    // With animation the layout only sets targets: the opacity has still to rise from 0, so target
    // and current value are checked apart.
    te::zoom_inset inset;
    inset.layout(/*force=*/false, c.view, subject, /*animate=*/true);
    EXPECT_EQ(inset.fade().target, c.opacity);
    EXPECT_EQ(inset.fade().current, 0) << "with animations on a fade starts at 0";
    EXPECT_EQ(te::to_recti(inset.rect().target()), c.target);

    // A fresh inset is needed here, since the first one already carries a started fade and
    // rectangle.
    te::zoom_inset at_once;
    at_once.layout(false, c.view, subject, /*animate=*/false);
    EXPECT_EQ(at_once.fade().current, c.opacity) << "without animations it is there at once";
    EXPECT_EQ(at_once.rect().rounded(), c.target);
}

// GoogleTest puts the returned name into the test's name, so the names in the table must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Examples, ZoomInset, testing::ValuesIn(inset_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// No layout runs before these calls: `hit` works from the view and the subject it is given. The
// whole place (8, 8, 208, 158) counts, although the resting hint covers only half of each side.
TEST(ZoomHit, OnlyAZoomablePhotoIsHitInsideItsFullPlace)
{
    const te::zoom_view view = view_of(1200, 800);
    te::zoom_inset inset;
    EXPECT_TRUE(inset.hit({208, 158}, view, photo(4000, 3000))) << "edges included, the full place counts";
    EXPECT_FALSE(inset.hit({209, 100}, view, photo(4000, 3000)));
    // Three of these points lie inside the place a larger photo would have, so it is the photo's
    // size that turns them down.
    for (const pix::pointi p : {pix::pointi{8, 8}, pix::pointi{100, 100}, pix::pointi{208, 158}, pix::pointi{600, 400}})
        EXPECT_FALSE(inset.hit(p, view, photo(800, 600))) << p.x << "," << p.y;
    // The size alone would allow zooming; what is absent is `is_photo`, which `photo` sets and
    // this subject does not.
    te::zoom_subject nothing;
    nothing.pixel_size = {4000, 3000};
    EXPECT_FALSE(inset.hit({50, 50}, view, nothing)) << "nothing shown";
}

TEST(ZoomHit, ForcedInsetShowsFully)
{
    te::zoom_inset inset;
    // Without force this photo would collapse to a point at opacity 0. Force gives the full place
    // and the opacity of 150 that zooming has.
    inset.layout(/*force=*/true, view_of(1200, 800), photo(800, 600), false);
    EXPECT_EQ(inset.fade().current, 150);
    EXPECT_EQ(inset.rect().rounded(), (pix::recti{8, 8, 208, 158})) << "a small photo too";
}

pix::image png_of(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before it is encoded.
    picture.fill(QColor(200, 100, 50));
    return test_support::png_of(picture);
}

class ZoomDrawing : public testing::Test {
protected:
    ZoomDrawing() : m_picture(png_of(400, 300))
    {
        auto backend = std::make_unique<render::recording_backend>();
        // The canvas takes ownership of the backend in the next line, so the plain pointer is
        // fetched before the move. It stays usable as long as `m_canvas` keeps its device.
        m_gpu = backend.get();
        m_canvas.create_device(std::move(backend), /*use_gpu=*/true);
        m_canvas.resize(1200, 800);
        m_canvas.begin_paint(0);
        m_subject = photo(4000, 3000);
        // The subject only points at the picture, which is a member of the fixture and so outlives
        // the drawing.
        m_subject.picture = &m_picture;
        m_subject.shown = {-1400, -1100, 2600, 1900};  // the photo at full size, centred on the view
    }

    // The vertices of the batches drawn with the picture's texture.
    std::vector<render::vertex> picture_vertices() const
    {
        // The texture may not exist yet, and then its view is null. Testing `b.view` first keeps
        // untextured batches from matching that null.
        std::vector<render::vertex> out;
        for (const auto& b : m_canvas.batches())
            if (b.view && b.view == m_inset.texture().gpu())
                out.insert(out.end(), b.vertices.begin(), b.vertices.end());
        return out;
    }

    // The vertex at pixel (x, y) of the canvas among `vertices`; null when none.
    const render::vertex* vertex_at(const std::vector<render::vertex>& vertices, int x, int y) const
    {
        // Vertices hold positions as fractions of the canvas, so the factors must match the 1200 x
        // 800 set in the constructor. The result points into `vertices`, which is why callers keep
        // that vector in a variable.
        for (const auto& v : vertices)
            if (std::lround(v.x * 1200) == x && std::lround(v.y * 800) == y)
                return &v;
        return nullptr;
    }

    pix::image m_picture;
    render::canvas m_canvas;
    render::recording_backend* m_gpu = nullptr;
    te::zoom_subject m_subject;
    te::zoom_inset m_inset;
};

TEST_F(ZoomDrawing, DrawsFramePictureAndShadeOnce)
{
    m_inset.layout(/*force=*/true, view_of(1200, 800), m_subject, /*animate=*/false);
    m_inset.render(m_canvas, {1200, 800}, m_subject, 255);
    ASSERT_FALSE(m_inset.texture().is_empty());
    // The picture is 400 x 300, so the texture has been scaled down to the inset's size.
    EXPECT_LE(std::max(m_inset.texture().width(), m_inset.texture().height()), 200);

    // The picture fills the inset (8, 8, 208, 158).
    const auto quad = picture_vertices();
    // The rectangle is drawn as two triangles of three vertices.
    ASSERT_EQ(quad.size(), 6u);
    const render::vertex* top_left = vertex_at(quad, 8, 8);
    ASSERT_NE(top_left, nullptr);
    EXPECT_EQ(top_left->u, 0.0f);
    EXPECT_EQ(top_left->v, 0.0f);
    EXPECT_NEAR(top_left->a, 150 / 255.0f, 1e-6);

    // The visible part (0..1200 of 4000 pixels from 1400) maps to x 78..138
    // of the inset; the shade ring runs from there to the frame at 6.
    bool ring = false;
    // The left edge comes from 8 + 1400 * 200 / 4000 = 78. The shade is black at half the inset's
    // opacity, 75 of 255, which tells its vertices from those of the picture.
    for (const auto& b : m_canvas.batches())
        for (const auto& v : b.vertices)
            if (v.r == 0 && v.a > 0 && std::abs(v.a - (150 / 2) / 255.0f) < 1e-6 && std::lround(v.x * 1200) == 78)
                ring = true;
    EXPECT_TRUE(ring) << "the ring's inner edge starts at the mapped visible area";

    // The count is taken after the first frame; a texture made again in the second would raise it.
    const int textures = m_gpu->textures_made();
    m_canvas.begin_paint(0);
    m_inset.render(m_canvas, {1200, 800}, m_subject, 255);
    EXPECT_EQ(m_gpu->textures_made(), textures) << "the texture is kept between frames";
}

TEST_F(ZoomDrawing, ControlsFadeLimitsTheOpacityAndNothingWithoutAPicture)
{
    m_inset.layout(true, view_of(1200, 800), m_subject, false);
    m_inset.render(m_canvas, {1200, 800}, m_subject, 40);
    const auto quad = picture_vertices();
    ASSERT_FALSE(quad.empty());
    // The opacity is the smaller of the inset's own 150 and the 40 passed in.
    EXPECT_NEAR(quad.front().a, 40 / 255.0f, 1e-6);

    m_canvas.begin_paint(0);
    te::zoom_subject video = m_subject;
    // The inset still has its texture from the frame before, yet without a picture in the subject
    // not even the frame is drawn.
    video.picture = nullptr;
    m_inset.render(m_canvas, {1200, 800}, video, 255);
    EXPECT_TRUE(m_canvas.batches().empty());
}

TEST_F(ZoomDrawing, OrientationTurnsThePictureOnlyWhileShowRotated)
{
    m_subject.orientation = 6;
    // The size is given as turned, 3000 x 4000, while the picture stays stored as 400 x 300.
    m_subject.pixel_size = {3000, 4000};
    m_inset.layout(true, view_of(1200, 800), m_subject, false);
    m_inset.render(m_canvas, {1200, 800}, m_subject, 255);
    // Inset (8, 8, 158, 208): its top-left shows the stored bottom-left.
    const auto turned_quad = picture_vertices();
    const render::vertex* turned = vertex_at(turned_quad, 8, 8);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->u, 0.0f);
    EXPECT_EQ(turned->v, 1.0f);

    m_canvas.begin_paint(0);
    // No new layout runs, so the place stays upright and only the texture coordinates change: v at
    // the top left goes from 1 to 0.
    m_subject.show_rotated = false;
    m_inset.render(m_canvas, {1200, 800}, m_subject, 255);
    const auto stored_quad = picture_vertices();
    const render::vertex* stored = vertex_at(stored_quad, 8, 8);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->v, 0.0f) << "as stored";
}

TEST(ZoomRender, NeverPlacedDrawsNothing)
{
    render::canvas canvas;
    canvas.create_device(std::make_unique<render::recording_backend>(), true);
    canvas.resize(100, 100);
    canvas.begin_paint(0);
    te::zoom_inset inset;
    // The picture is empty but its pointer is not null, so this differs from the case of a subject
    // without a picture.
    pix::image picture;
    te::zoom_subject subject = photo(800, 600);
    subject.picture = &picture;
    inset.layout(false, view_of(1200, 800), subject, true);  // collapses to a point
    inset.render(canvas, {1200, 800}, subject, 255);
    EXPECT_TRUE(canvas.batches().empty());
}

}  // namespace
