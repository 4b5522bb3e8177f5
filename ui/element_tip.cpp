// ui/element_tip.cpp: element tooltips in the balloon.
#include "ui/element_tip.h"

#include "render/bubble_window.h"
#include "render/paint_helpers.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Lays out a tip's elements and paints them into a balloon. layout_tip has to run first: it
// settles the tip's bounds, from which show_element_tip takes the balloon's size. The painting
// goes through a transparent off-screen picture, which is then drawn at the balloon's origin.
pix::sizei layout_tip(ui_elements& tip, const measure_context& context, int width)
{
    ui_element_layout layout;
    pix::sizei size = layout.measure(tip, context, width, 0, /*two_columns=*/false);
    size.cx = std::max(size.cx, tip_min_width);
    size.cy = std::max(size.cy, tip_min_height);
    layout.layout(tip, context, {0, 0, size.cx, size.cy}, 0, /*two_columns=*/false);
    return size;
}

void show_element_tip(render::bubble_window& balloon, const ui_elements& tip, int offset, bool side,
                      const pix::recti& anchor)
{
    const pix::sizei size{tip.bounds.width(), tip.bounds.height()};
    balloon.show_tip(
        size,
        [&](QPainter& painter) {
            if (size.cx <= 0 || size.cy <= 0)
                return;
            // At a ratio of 1.5 a tip of 81 x 36 needs 122 x 54 device pixels; rounding up keeps
            // the partial last column.
            const qreal ratio = std::max<qreal>(1, painter.device()->devicePixelRatioF());
            QImage content(static_cast<int>(std::ceil(size.cx * ratio)), static_cast<int>(std::ceil(size.cy * ratio)),
                           QImage::Format_ARGB32_Premultiplied);
            content.setDevicePixelRatio(ratio);
            content.fill(Qt::transparent);
            {
                draw_context context(content);
                // The negative origin moves the tip's top left corner to the picture's 0, 0.
                draw_elements(tip, context, QPoint(-tip.bounds.left, -tip.bounds.top));
            }
            painter.drawImage(0, 0, content);
        },
        offset, side, anchor);
}

}  // namespace ui
