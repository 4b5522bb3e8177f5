// ui/text_parts_drawing.cpp: painting highlighted lines.
#include "ui/text_parts_drawing.h"

#include "render/colors.h"
#include "render/paint_helpers.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {

constexpr int gap_width = 16;

}  // namespace

// Draws one run at the left of `r`, centred vertically, and returns how far the next run must move
// right: the text's advance plus one pixel.
int draw_text_span(QPainter& painter, std::string_view text, const pix::recti& r, colorref colour, colorref background)
{
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(shown);
    const int height = metrics.height();
    // In a row from 0 to 30 a font 20 high starts at 5.
    const int top = r.top + (r.bottom - r.top - height) / 2;
    // 0 stands for no background, so a black one cannot be asked for.
    if (background != 0)
        painter.fillRect(QRect(r.left, top, width, height), qcolor_from_colorref(background));
    painter.save();
    painter.setPen(qcolor_from_colorref(colour));
    // Drawing at a point places the baseline there, hence the ascent added to the top.
    painter.drawText(QPoint(r.left, top + metrics.ascent()), shown);
    painter.restore();
    return width + 1;
}

void draw_text_parts(draw_context& context, const te::text_parts& line, const pix::recti& r)
{
    QPainter& painter = context.painter();
    const colorref text = theme_color(14);
    const colorref key = contrast_step(text, 48);
    const colorref highlight = add_to_channels(theme_color(11), 64);
    int x = r.left;
    // Evaluated anew for each run, so it picks up the advanced x. From x = 10, a key 30 wide puts
    // its ": " at 41.
    const auto at_x = [&] { return pix::recti{x, r.top, r.right, r.bottom}; };
    for (const te::text_part& part : line.parts) {
        switch (part.kind) {
        case te::text_part::key:
            x += draw_text_span(painter, part.text, at_x(), key, 0);
            x += draw_text_span(painter, ": ", at_x(), key, 0);
            break;
        case te::text_part::plain:
            x += draw_text_span(painter, part.text, at_x(), text, 0);
            break;
        case te::text_part::matched:
            x += draw_text_span(painter, part.text, at_x(), text, highlight);
            break;
        case te::text_part::gap:
            x += gap_width;
            break;
        default:
            break;
        }
    }
}

}  // namespace ui
