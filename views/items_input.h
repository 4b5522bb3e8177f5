// views/items_input.h: the arithmetic behind the thumbnail grid's pointer
// and keyboard handling, apart from the view so that it tests headless:
//  - which tool a press starts (zoom inset, the border between side panel
//    and grid, the scroll strip, clickable panels and headers, dragging);
//  - where the border and the scroll position go for a pointer position;
//  - the thumbnail size a Control+wheel notch gives;
//  - which item lies above or below the focused one (probes 8 pixels
//    apart, 100 of them).
// Points are view pixels; item rectangles and probes are content pixels
// (view y + scroll y). Pure functions; any thread.
#pragma once

#include "media/geometry.h"

#include <memory>

namespace te {

class drawable_item;
class item_set;

// A press within this distance of the border takes the border (the
// rightmost scroll_strip_width pixels, items_layout.h, take the strip).
inline constexpr int splitter_reach = 5;

// The tools of the grid.
enum class items_tool { none, zoom, splitter, scroll, button, drag, scrubber };

// What lies under a press, as the view finds it.
struct press_facts {
    pix::pointi point;              // view pixels
    int split = 0;             // the border's x
    int view_width = 0;
    bool on_zoom = false;      // the zoom inset can zoom and holds the point
    bool on_panel = false;     // a panel (media control, indexing bar) has a clickable element there
    bool on_header = false;    // a group header band holds the point and has a clickable
                               // element there or items to select
    bool on_scrubber = false;  // the media control's scrubber bar holds the point
};

// The first that applies: zoom, the border (|x - split| <= 5), the scroll
// strip (x >= width - 20, whether or not the content scrolls), a panel or
// header button, dragging (x > split), the scrubber; else none.
items_tool choose_tool(const press_facts& facts);

// True when `x` is within reach of the border at `split`.
bool over_splitter(int x, int split);
// True when `x` lies on the scroll strip of a view `width` wide.
bool over_scroll_strip(int x, int width);

// The border's place for the pointer at `x` in a view `width` wide: at
// least m = 96 (width / 2 in views under 192) from either edge; at m when
// there is no room.
int border_for_pointer(int x, int width);
// The "ItemSplitter" value of a border at `position`: position * 10000 / width.
int border_setting(int position, int width);

// The scroll y for the pointer at `y` on the strip: the strip's height
// stands for the scrollable range, y * (content - view) / view.
int strip_scroll(int y, int content_height, int view_height);

// The "ItemsScale" after a Control+wheel turn of `delta`: one step up for
// a positive delta, else one down, within 0..7.
int wheel_items_scale(int scale, int delta);

// The first item met by probing up from `from` (its horizontal centre,
// top - 8k for k = 1..100); null when none.
std::shared_ptr<drawable_item> item_above(const item_set& items, const pix::recti& from);
// The same probing down (bottom + 8k).
std::shared_ptr<drawable_item> item_below(const item_set& items, const pix::recti& from);

}  // namespace te
