/*
 * Turns pointer positions, wheel turns and item rectangles into tools, border and scroll values
 * and neighbouring items, keeping no state between calls. A press and the two over_ tests share
 * their arithmetic, so they agree on where border and strip lie.
 */
#include "views/items_input.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_set.h"
#include "foundation/arithmetic.h"
#include "views/items_layout.h"

#include <algorithm>
#include <cstdlib>

namespace te {
namespace {

constexpr int probe_step = 8;
constexpr int probe_count = 100;

std::shared_ptr<drawable_item> probe(const item_set& items, int x, int y0, int direction)
{
    // Counting from 1 puts the first point 8 pixels outside the starting edge; the last lies 800
    // away.
    for (int k = 1; k <= probe_count; ++k)
        if (auto item = items.item_at({x, y0 + direction * probe_step * k}))
            return item;
    return nullptr;
}

}  // namespace

bool over_splitter(int x, int split)
{
    return std::abs(x - split) <= splitter_reach;
}

bool over_scroll_strip(int x, int width)
{
    return x >= width - scroll_strip_width;
}

items_tool choose_tool(const press_facts& f)
{
    if (f.on_zoom)
        return items_tool::zoom;
    if (over_splitter(f.point.x, f.split))
        return items_tool::splitter;
    if (over_scroll_strip(f.point.x, f.view_width))
        return items_tool::scroll;
    if (f.on_panel || f.on_header)
        return items_tool::button;
    if (f.point.x > f.split)
        return items_tool::drag;
    // Here x is left of the border's reach: with split 300, at most 294.
    if (f.on_scrubber)
        return items_tool::scrubber;
    return items_tool::none;
}

int border_for_pointer(int x, int width)
{
    // At width 1000, x = 950 gives 904 and x = 50 gives 96.
    const int m = width >= 192 ? 96 : width / 2;
    if (width - m > m && x >= m)
        return std::min(x, width - m);
    return m;
}

int border_setting(int position, int width)
{
    return mul_div(position, 10000, width);
}

int strip_scroll(int y, int content_height, int view_height)
{
    // Not clamped: content 3000 in a view of 600 gives 1200 at y = 300, while content shorter than
    // the view gives a negative result for positive y.
    return mul_div(y, content_height - view_height, view_height);
}

int wheel_items_scale(int scale, int delta)
{
    return std::clamp(scale + (delta > 0 ? 1 : -1), 0, 7);
}

std::shared_ptr<drawable_item> item_above(const item_set& items, const pix::recti& from)
{
    return probe(items, (from.left + from.right) / 2, from.top, -1);
}

std::shared_ptr<drawable_item> item_below(const item_set& items, const pix::recti& from)
{
    return probe(items, (from.left + from.right) / 2, from.bottom, +1);
}

}  // namespace te
