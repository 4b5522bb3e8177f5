// tests/ui/element_drawing_test.cpp: owner-drawn elements drawn on the
// canvas (recording backend) and painted into pictures: the caller's colour
// and alpha, the icon background, picture elements, the balloon tip made
// of elements, and the picture mosaic.
#include "media/surface.h"
#include "render/bubble_window.h"
#include "render/canvas.h"
#include "render/paint_helpers.h"
#include "render/recording_backend.h"
#include "render/text_layout.h"
#include "ui/element_tip.h"
#include "ui/ui_elements.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// An opaque surface of one colour (0xRRGGBB).
pix::surface solid(int width, int height, QRgb colour)
{
    pix::surface s;
    // When the allocation fails no pixel is written, and the surface goes back as allocate left
    // it.
    if (!s.allocate(width, height, /*has_alpha=*/false))
        return s;
    for (int y = 0; y < height; ++y) {
        // Each row's address is asked for separately, so nothing is assumed about the distance
        // between rows. A pixel takes four bytes even without alpha, and the top byte is set to
        // opaque.
        auto* row = reinterpret_cast<std::uint32_t*>(s.row(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | colour;
    }
    return s;
}

// The bounding box of the pixels of `colour` in `image`; empty when none.
pix::recti box_of(const QImage& image, QRgb colour)
{
    // The box starts inside out, so the first match sets all four edges. Right and bottom are one
    // past the last pixel: a single match at 3, 5 gives {3, 5, 4, 6}.
    pix::recti box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // Right is at least 1 after a match, so 0 can only mean that the colour was not found.
    return box.right > 0 ? box : pix::recti{};
}

// A new QImage has undefined pixels; filling it with black makes sure that a colour found later
// was drawn by the test.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Gives each test a canvas of 400 by 300 with painting already begun, so elements can be drawn at
// once and the recorded batches read back. Vertex positions are fractions of the canvas, hence the
// factors 400 and 300 in the tests.
class CanvasElements : public testing::Test {
protected:
    CanvasElements()
    {
        m_canvas.create_device(std::make_unique<render::recording_backend>(), /*use_gpu=*/true);
        m_canvas.resize(400, 300);
        m_canvas.begin_paint(0);
    }

    // Counts over all batches, as a draw may be split into several; a quad counts as 6 vertices.
    std::size_t vertex_count() const
    {
        std::size_t n = 0;
        for (const auto& b : m_canvas.batches())
            n += b.vertices.size();
        return n;
    }

    render::canvas m_canvas;
};

// Text ignores the colour it was added with and takes the one passed to draw_elements. An alpha of
// 0.005 is under the limit of 0.01, so nothing at all is recorded.
TEST_F(CanvasElements, TextTakesTheCallersColourAndVanishesBelowAlphaOneHundredth)
{
    ui::ui_elements list;
    // Element colours hold red in the low byte, so this is red, whereas solid and box_of above
    // read the same number as blue.
    list.add_text("Hi", 0, ui::align_left, 0, 0x0000FF).bounds = {10, 10, 100, 40};
    ui::draw_elements(list, m_canvas, {0, 0}, {0, 1, 0, 0.005f});
    EXPECT_EQ(vertex_count(), 0u);

    ui::draw_elements(list, m_canvas, {0, 0}, {0, 1, 0, 1});
    ui::draw_elements(list, m_canvas, {5, 0}, {0, 1, 0, 1});
    ASSERT_EQ(vertex_count(), 12u) << "one line quad each time";
    const auto& v = m_canvas.batches()[0].vertices;
    EXPECT_FLOAT_EQ(v[0].g, 1) << "the caller's green, not the view's red";
    EXPECT_FLOAT_EQ(v[0].r, 0);
    // Vertex 6 is the first of the second quad, so the difference is purely the offset of 5.
    EXPECT_FLOAT_EQ((v[6].x - v[0].x) * 400, 5) << "moved by the offset";
}

// The background keeps its own colour and takes only the alpha from the caller: the white passed
// in does not show, the 0.5 does.
TEST_F(CanvasElements, IconBackgroundFillsThePaddedBoundsBrighterInTheCentre)
{
    ui::ui_elements list;
    auto& entry = list.add(std::make_shared<ui::ui_element_icon_view>(3, /*small=*/true, 0x000080), 0);
    // The fill reaches 2 past these bounds, so it starts at 18, 28, while the icon itself stays at
    // 20, 30.
    entry.bounds = {20, 30, 36, 46};
    ui::draw_elements(list, m_canvas, {0, 0}, {1, 1, 1, 0.5f});
    const auto batches = m_canvas.batches();
    ASSERT_EQ(batches.size(), 2u) << "the fill, then the icon";
    const auto& fill = batches[0].vertices;
    // Twelve vertices make four triangles that meet in the middle; vertex 2 is that centre, and
    // its red of 1.1 * 128 / 255 is about 0.552.
    ASSERT_EQ(fill.size(), 12u);
    EXPECT_FLOAT_EQ(fill[0].x * 400, 18) << "grown by the padding";
    EXPECT_FLOAT_EQ(fill[0].y * 300, 28);
    EXPECT_NEAR(fill[0].r, 128 / 255.0, 1e-5) << "0x000080 is red 128";
    EXPECT_NEAR(fill[2].r, 1.1 * 128 / 255.0, 1e-5) << "the centre is 1.1 times brighter";
    EXPECT_FLOAT_EQ(fill[0].a, 0.5f);
    EXPECT_EQ(batches[1].shader, render::pixel_shader::glyph);
    EXPECT_FLOAT_EQ(batches[1].vertices[0].x * 400, 20) << "the icon at the bounds' top-left";
}

// Alpha is 1 here, so the empty result is not due to the alpha limit. Picture elements appear only
// when drawn through a draw_context, as in the next test.
TEST_F(CanvasElements, PicturesAreNotDrawnOnTheCanvas)
{
    ui::ui_elements list;
    list.add_surface(solid(8, 8, 0xFF0000), 0, 64).bounds = {0, 0, 8, 8};
    ui::draw_elements(list, m_canvas, {0, 0}, {1, 1, 1, 1});
    EXPECT_EQ(vertex_count(), 0u);
}

// The longer side is brought down to the smaller of the element's own limit and the layout's,
// keeping the aspect. For 400 x 200 the limits 100 and 300 give 100 x 50, and 100 and 80 give 80 x
// 40.
TEST(PictureElement, FitsTheSmallerSideAndPaintsIntoItsBounds)
{
    ui::ui_elements list;
    list.add_surface(solid(400, 200, 0x00FF00), 0, 100);
    list.add_surface(solid(20, 10, 0x00FF00), 0, 100);
    list.add_surface(pix::surface{}, 0, 100);
    // Taken once all three elements are in the list, so no later add can invalidate the
    // references.
    ui::ui_element& big = list.entries[0];
    ui::ui_element& small = list.entries[1];
    EXPECT_EQ(big.view->measure(big, {}, 999, 300), (pix::sizei{100, 50})) << "its own max side is smaller";
    EXPECT_EQ(big.view->measure(big, {}, 999, 80), (pix::sizei{80, 40})) << "the layout's max side is smaller";
    EXPECT_EQ(small.view->measure(small, {}, 999, 300), (pix::sizei{20, 10})) << "never enlarged";

    big.bounds = {10, 10, 110, 60};
    // An element with an empty surface still gets bounds, so that drawing has to pass over it.
    list.entries[2].bounds = {0, 0, 50, 50};
    QImage image = blank(200, 100);
    {
        // The context ends with this block, before the image is read.
        ui::draw_context context(image);
        ui::draw_elements(list, context, {5, 5});
    }
    // The bounds {10, 10, 110, 60} moved by the offset of 5 each way.
    EXPECT_EQ(box_of(image, 0x00FF00), (pix::recti{15, 15, 115, 65}));
}

// The picture with its padding of 2 needs only 24 x 14, so the minimum size decides. The spare
// height of 22 is halved, and 11 plus the padding puts the picture's top at 13.
TEST(ElementTip, IsAtLeastEightyByThirtySixAndPaintsItsElements)
{
    ui::ui_elements tip;
    tip.add_surface(solid(20, 10, 0x0000FF), 0, 100);
    EXPECT_EQ(ui::layout_tip(tip, {}, 300), (pix::sizei{80, 36}));
    EXPECT_EQ(tip.bounds, (pix::recti{0, 0, 80, 36}));
    // Centred vertically: 36 - 14 (10 + two paddings) leaves 22.
    EXPECT_EQ(tip.entries[0].bounds, (pix::recti{2, 13, 22, 23}));

    const std::atomic<bool> animate{true};
    render::bubble_window balloon(360, [] { return pix::recti{0, 0, 1280, 1024}; }, animate);
    ui::show_element_tip(balloon, tip, -1, /*side=*/false, {600, 500, 700, 540});
    const QImage& picture = balloon.picture();
    // The balloon adds 52 to the width and 44 to the height of the tip, giving 132 x 80.
    EXPECT_EQ(picture.size(), QSize(80 + 52, 36 + 44));
    // The picture's own 2, 13 in the tip plus the 26, 22 of the balloon gives 28, 35.
    EXPECT_EQ(box_of(picture.convertToFormat(QImage::Format_RGB32), 0x0000FF), (pix::recti{28, 35, 48, 45}))
        << "the elements at (26, 22) in the balloon";
}

// A single picture is scaled as a whole and not cropped: 200 x 100 becomes 100 x 50, and the 50
// left over is shared as 25 above and below.
TEST(Mosaic, OnePictureKeepsItsAspectAndIsCentred)
{
    QImage image = blank(100, 100);
    {
        ui::draw_context context(image);
        ui::draw_picture_mosaic(context, {solid(200, 100, 0xFF0000)}, {0, 0, 100, 100});
    }
    EXPECT_EQ(box_of(image, 0xFF0000), (pix::recti{0, 25, 100, 75}));
}

// Every picture has its own colour, so box_of shows the place of each one. The large first picture
// is cut to its cell, while those of 30 x 30 keep their size and are centred.
TEST(Mosaic, CellsCropTheCentreOfLargerPicturesAndShowAtMostFive)
{
    const QRgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
    std::vector<pix::surface> pictures;
    for (const QRgb c : colours)
        pictures.push_back(solid(30, 30, c));
    // Only the first is larger than its cell of 40 x 80, so it alone fills a cell completely.
    pictures[0] = solid(200, 200, colours[0]);
    QImage image = blank(100, 80);
    {
        ui::draw_context context(image);
        ui::draw_picture_mosaic(context, pictures, {0, 0, 100, 80});
    }
    EXPECT_EQ(box_of(image, colours[0]), (pix::recti{0, 0, 40, 80})) << "cut to its cell";
    // The cell is as wide as the picture but 40 high, so the 10 to spare leaves 5 above it.
    EXPECT_EQ(box_of(image, colours[1]), (pix::recti{40, 5, 70, 35})) << "30 x 30 centred in {40, 0, 70, 40}";
    EXPECT_EQ(box_of(image, colours[3]), (pix::recti{70, 5, 100, 35})) << "the fourth goes top right, cut at 100";
    EXPECT_EQ(box_of(image, colours[5]), pix::recti{}) << "the sixth and seventh are not shown";
    EXPECT_EQ(box_of(image, colours[6]), pix::recti{});
}

}  // namespace
