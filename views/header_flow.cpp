/*
 * Lays header elements out in lines with a running pen: x is the next free pixel, y the top of the
 * line and line_height its tallest element so far. An element is measured at the room left, moved
 * to a new line and measured again if it does not fit, then placed.
 */
#include "views/header_flow.h"

#include "catalogue/header_elements.h"
#include "views/items_metrics.h"

#include <algorithm>

namespace te {
namespace {

constexpr int wrapped_alignment = 4;

// The element's size (padding excluded) when `room` pixels are left.
pix::sizei element_size(const header_element& element, items_metrics_i& metrics, int room)
{
    if (element.kind == header_element::type::icon) {
        const int side = element.small ? 16 : 32;
        return {side, side};
    }
    // The room can be zero or negative on a nearly full line, so at least 1 is asked for.
    return metrics.measure_text(element.text, element.font_kind, element.alignment, std::max(1, room));
}

}  // namespace

header_flow header_flow::measure(const header_elements& elements, items_metrics_i& metrics, int width)
{
    width = std::max(1, width);
    header_flow flow;
    flow.bounds.reserve(elements.elements().size());
    int x = 0, y = 0, line_height = 0;
    bool force_break = false;

    const auto end_line = [&] {
        flow.size.cx = std::max(flow.size.cx, x);
        y += line_height;
        x = 0;
        line_height = 0;
    };

    for (std::size_t i = 0; i < elements.elements().size(); ++i) {
        const header_element& element = elements.elements()[i];
        if (x > 0 && (force_break || (element.flags & header_element_flags::new_line) != 0))
            end_line();
        // At width 100 after a 32-pixel icon, x is 36 and a text is offered 100 - 36 - 4 = 60
        // pixels; on a fresh line it gets 96.
        pix::sizei size = element_size(element, metrics, width - x - 2 * padding);
        // The test x > 0 keeps an element wider than the whole line from opening another empty
        // line; it is placed at x = 0 and sticks out.
        if (x > 0 && x + size.cx + 2 * padding > width) {
            end_line();
            size = element_size(element, metrics, width - 2 * padding);
        }
        const int w = size.cx + 2 * padding;
        const int h = size.cy + 2 * padding;
        int left = x;
        // An element 36 wide in 100 starts at 64 and leaves x at 100, so whatever follows wraps.
        if ((element.flags & header_element_flags::right_aligned) != 0)
            left = std::max(x, width - w);
        flow.bounds.push_back({left, y, left + w, y + h});
        x = left + w;
        line_height = std::max(line_height, h);
        // A wrapped text fills its line unless the next element is asked to stay.
        force_break = element.kind == header_element::type::text && element.alignment == wrapped_alignment &&
                      (element.flags & header_element_flags::keep_on_line) == 0 && size.cy > 0;
    }
    end_line();
    flow.size.cy = y;
    return flow;
}

void header_flow::offset(int dx, int dy)
{
    for (pix::recti& r : bounds)
        r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace te
