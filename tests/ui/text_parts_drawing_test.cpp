// tests/ui/text_parts_drawing_test.cpp: highlighted lines painted into a
// picture: matched text on the highlight colour, the line running on past
// its rectangle, spans leaving the painter's background alone.
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "ui/text_parts_drawing.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using part = te::text_part;

// Walks down the column and stops at the first pixel unlike the background. The comparison covers
// all 32 bits, so the background must be an opaque value such as qRgb gives.
bool column_has_ink(const QImage& picture, int x, QRgb background)
{
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixel(x, y) != background)
            return true;
    return false;
}

TEST(TextPartsDrawing, MatchedTextSitsOnTheHighlightAndNothingIsClipped)
{
    QImage picture(400, 30, QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    picture.fill(white);
    te::text_parts line;
    line.parts = {{"tag", part::key}, {"hol", part::matched}, {"iday in the hills", part::plain}, {"", part::gap}};
    {
        // The context goes out of scope before any pixel is read, so the checks see finished
        // painting.
        ui::draw_context context(picture);
        ui::draw_text_parts(context, line, {0, 0, 60, 30});
    }
    bool beyond = false;
    // The scan starts 20 pixels past the rectangle's right edge at 60, so a slight glyph overhang
    // would not satisfy it.
    for (int x = 80; x < 120 && !beyond; ++x)
        beyond = column_has_ink(picture, x, white);
    EXPECT_TRUE(beyond) << "the line runs on past its rectangle";
    // The expected colour is built with the same theme helpers, so the test does not depend on a
    // fixed shade. Blended glyph edges don't count, as the match is exact.
    const QRgb highlight = ui::qcolor_from_colorref(ui::add_to_channels(ui::theme_color(11), 64)).rgb();
    bool highlighted = false;
    for (int x = 0; x < 150 && !highlighted; ++x)
        highlighted = picture.pixel(x, 15) == highlight;
    EXPECT_TRUE(highlighted);
}

TEST(TextPartsDrawing, SpanReturnsItsAdvanceAndKeepsThePainterBackground)
{
    QImage picture(200, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(ui::get_font(0));
    painter.setBackgroundMode(Qt::TransparentMode);
    // Kept as a copy to compare with afterwards, since the span is given a background colour of
    // its own.
    const QBrush before = painter.background();
    const int advance = ui::draw_text_span(painter, "Holiday", {0, 0, 200, 30}, 0x111111, 0x00EEEEEE);
    EXPECT_EQ(advance, QFontMetrics(painter.font()).horizontalAdvance(QStringLiteral("Holiday")) + 1);
    EXPECT_EQ(painter.backgroundMode(), Qt::TransparentMode);
    EXPECT_EQ(painter.background(), before);
    // Empty text has no width, so just the extra pixel of the advance remains: 0 + 1.
    EXPECT_EQ(ui::draw_text_span(painter, "", {0, 0, 200, 30}, 0x111111, 0), 1);
}

}  // namespace
