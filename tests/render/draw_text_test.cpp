// tests/render/draw_text_test.cpp: ui::draw_text with QPainter: placement
// by alignment, clipping to the rectangle, and the pen colour rule.
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

struct ink_box {
    int left = 10000, right = -1, top = 10000, bottom = -1;
    int pixels = 0;
};

// Where the dark ink lies in a white picture.
ink_box ink_of(const QImage& image)
{
    ink_box box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
    return box;
}

QImage drawn(std::string_view text, const pix::recti& r, int alignment, std::uint32_t colorref = 0x000000)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    ui::draw_text(painter, text, r, 0, alignment, colorref);
    return image;
}

TEST(DrawText, RightAlignedTextThatDoesNotFitStartsAtTheLeftAndIsClipped)
{
    const pix::recti r{100, 50, 160, 90};
    const ink_box box = ink_of(drawn("MMMMMMMMMMMM", r, ui::align_right));
    ASSERT_GT(box.pixels, 0);
    EXPECT_LE(box.left, r.left + 3);
    EXPECT_GE(box.left, r.left);
    EXPECT_LT(box.right, r.right) << "clipped at the right edge";
}

TEST(DrawText, AlignmentsPlaceOneLine)
{
    const pix::recti r{0, 0, 400, 100};
    const int w = ui::measure_text("Wide", 0, ui::align_left, 400).cx;
    const ink_box left = ink_of(drawn("Wide", r, ui::align_left));
    const ink_box centre = ink_of(drawn("Wide", r, ui::align_center));
    const ink_box right = ink_of(drawn("Wide", r, ui::align_right));
    EXPECT_LE(left.left, 3);
    EXPECT_NEAR(centre.left, (400 - w) / 2, 4);
    EXPECT_NEAR(right.right, 400 - 1, 4);
    const int h = ui::get_font_height(0);
    EXPECT_GT(left.top, (100 - h) / 2 - 2) << "vertically centred";
    EXPECT_LT(left.bottom, (100 + h) / 2 + 2);
}

TEST(DrawText, WrappedLinesStackAndCentre)
{
    const pix::recti r{0, 0, 60, 200};
    const ink_box top = ink_of(drawn("first second third", r, ui::align_wrap));
    const ink_box centred = ink_of(drawn("first second third", r, ui::align_wrap_center));
    EXPECT_GT(top.bottom - top.top, ui::get_font_height(0)) << "more than one line";
    EXPECT_LT(top.top, 10);
    EXPECT_GT(centred.top, top.top + 20) << "the block is centred vertically";
}

TEST(DrawText, ColourZeroKeepsThePen)
{
    const pix::recti r{0, 0, 400, 100};
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 255));
    ui::draw_text(painter, "MMMM", r, 0, ui::align_left, 0);
    ui::draw_text(painter, "MMMM", {200, 0, 400, 100}, 0, ui::align_left, 0x0000FF);  // red
    painter.end();
    bool blue = false, red = false;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) {
            const QRgb p = image.pixel(x, y);
            blue |= x < 200 && qBlue(p) > qRed(p) + 100;
            red |= x >= 200 && qRed(p) > qBlue(p) + 100;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
}

// Pixels where two pictures of one size differ by more than `threshold` in
// grey.
int differing_pixels(const QImage& a, const QImage& b, int threshold = 96)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > threshold;
    return count;
}

// The layout measures a line as the sum of whole-pixel advances, which for
// a long Latin line is a few pixels less than Qt's shaped run: drawn in the
// rectangle it was measured for, the line still shows every letter, the
// same as with room to spare.
TEST(DrawText, ALineFitsTheWidthItWasMeasuredFor)
{
    const std::string text = "photosphotosphotos/tmp/home-menus/Pictures";
    for (const int alignment : {ui::align_left, ui::align_wrap}) {
        const pix::sizei size = ui::measure_text(text, 0, alignment, 390);
        ASSERT_LT(size.cx, 380);
        const QImage tight = drawn(text, {5, 5, 5 + size.cx, 5 + size.cy}, alignment);
        const QImage roomy = drawn(text, {5, 5, 395, 5 + size.cy}, alignment);
        EXPECT_EQ(differing_pixels(tight, roomy, 0), 0) << "alignment " << alignment;
        EXPECT_LE(ink_of(tight).right, 5 + size.cx);
    }
}

// `text` as Qt itself draws it in the font of kind 2, its baseline where
// ui::draw_text puts the baseline of a left-aligned line in `r`.
QImage drawn_by_qt(const QString& text, const pix::recti& r)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(ui::get_font(2));
    const QFontMetrics metrics(ui::get_font(2));
    const int line = ui::metrics_for(2).line_height();
    painter.drawText(QPoint(r.left, r.top + (r.height() - line) / 2 + metrics.ascent()), text);
    return image;
}

QImage drawn_large(std::string_view text, const pix::recti& r)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    ui::draw_text(painter, text, r, 2, ui::align_left, 0x000000);
    return image;
}

// Right-to-left, joined and combining text comes out as Qt shapes it: in
// visual order, joined, with the accent on its letter. Drawing it one code
// point at a time reverses Hebrew, leaves Arabic unjoined and loses the
// accent.
TEST(DrawText, ShapedRunsMatchQtsOwnRendering)
{
    const pix::recti r{20, 20, 380, 180};
    const struct {
        const char* name;
        const char* utf8;
    } cases[] = {
        {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},                          // shalom
        {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},                // marhaba
        {"combining accent", "Cafe\xCC\x81"},
        {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
    };
    for (const auto& c : cases) {
        const QImage ours = drawn_large(c.utf8, r);
        const QImage qt = drawn_by_qt(QString::fromUtf8(c.utf8), r);
        const ink_box box = ink_of(qt);
        ASSERT_GT(box.pixels, 20) << c.name << ": the reference has ink";
        EXPECT_LE(differing_pixels(ours, qt), box.pixels / 50) << c.name;
    }
    // The measure of the test: the accent alone is more than it allows.
    const QImage bare = drawn_by_qt(QStringLiteral("Cafe"), r);
    const QImage accented = drawn_by_qt(QString::fromUtf8("Cafe\xCC\x81"), r);
    EXPECT_GT(differing_pixels(bare, accented), ink_of(accented).pixels / 50);
}

}  // namespace
