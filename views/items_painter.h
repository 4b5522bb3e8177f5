// views/items_painter.h: draws one frame of the thumbnail grid from its
// layout: nothing while the first answer of a search is awaited (the
// "Searching..." notice shows), the "Empty" notice, or the groups (header bands, then the items
// that are not drawn on top), the side panel's media display, its media
// panel and indexing bar, the "Searching..." notice, the zoom inset, the
// focused item, the scroll strip, the enlarged hover item and the
// splitter handle, in that order. While the shown photo is zoomed to
// 100 % only the media display is drawn: it fills the view. It measures nothing:
// places, caption heights and detail columns come from the layout
// (items_layout.h), textures from its cache (items_textures.h). While it
// draws it sorts the items into visible and near (within a view height
// above or below) for the thumbnail requests, looking only at the items
// whose cells meet that band and those still gliding towards their cells,
// not at every item. User-interface thread only.
#pragma once

#include "catalogue/sort_order.h"
#include "views/items_parts.h"
#include "views/items_textures.h"
#include "views/items_layout.h"

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace render {
class canvas;
}

namespace te {

class drawable_item;
class indexing_control;
class items_actions_i;
class item_break;
class searching_control;
struct item_info;

// What one frame shows beside the layout, gathered by the view.
struct items_frame {
    pix::sizei view;                  // the view's size
    int items_fade = 255;        // the fades, 0..255
    int hover_fade = 255;
    int panel_fade = 255;
    sort_order order = sort_order::standard;
    bool has_items = false;      // the shown set holds a folder or a file
    bool answered = true;        // the shown search has had its answer
    std::string empty_text = "Empty";  // said instead while it holds none
    int empty_text_height = 0;   // its height, wrapped in the grid's width
    bool view_focused = false;   // the grid has the keyboard focus
    marker_settings markers;
    std::shared_ptr<drawable_item> focused;
    std::shared_ptr<drawable_item> hover;
    std::shared_ptr<drawable_item> drop_target;  // the folder a drag would drop into
    caption_heights hover_caption;  // the hover item's caption at its enlarged width
    std::shared_ptr<item_break> hovered_group;
    pix::recti hovered_element;       // content coordinates; empty: the band is lit
    bool over_strip = false;
    bool strip_dragging = false;
    bool over_splitter = false;
    bool splitter_captured = false;
    indexing_control* indexing = nullptr;  // null: no indexing bar
    searching_control* searching = nullptr;
    items_actions_i* media = nullptr;       // draws the side panel's media display; null: none
    bool zooming = false;  // the shown photo is seen at 100 %: the media display alone is drawn
    std::function<void(render::canvas&)> panel;  // the media panel under the pictures; empty: none
    std::function<void(render::canvas&)> zoom;   // the zoom inset of the shown photo; empty: none
};

// What a frame found out while drawing.
struct items_painted {
    pix::recti visible;                 // content coordinates of the frame
    bool visibility_changed = false;  // an item became visible, near or far
    bool textures_pending = false;    // a texture waits for the next frame
    bool focus_visible = false;       // the focused item lies in the frame (not drawn while zooming)
    std::size_t items_looked_at = 0;  // items of groups classified as visible, near or far
};

class items_painter {
public:
    // Draws `frame` over `layout` (scrolled to its scroll position) on
    // `canvas`; updates each drawn cell's visibility and textures.
    items_painted paint(render::canvas& canvas, items_layout& layout, const items_frame& frame);

    // The items of the last frame that were visible and near.
    std::span<const std::shared_ptr<drawable_item>> visible_items() const { return m_visible_items; }
    std::span<const std::shared_ptr<drawable_item>> near_items() const { return m_near_items; }

    // Drops the textures of items drawn before whose places now lie outside
    // `kept` (content coordinates); returns how many items it looked at.
    std::size_t release_outside(items_layout& layout, const pix::recti& kept)
    {
        return m_textures.release_outside(layout, kept);
    }

private:
    struct pass;  // one frame's context (items_painter.cpp)

    // The cells of one group record classified in a frame: [first, last)
    // of the record at `index`, which showed `group`.
    struct classified {
        const item_break* group = nullptr;
        std::size_t index = 0;
        std::size_t first = 0;
        std::size_t last = 0;

        bool holds(const item_ref& item) const { return item.group == index && item.index >= first && item.index < last; }
    };

    void draw_groups(pass& p);
    // The cells of `place` that meet `area` (content coordinates): an
    // index range, found by halving.
    static std::pair<std::size_t, std::size_t> cells_meeting(const group_place& place, const pix::recti& area);
    // Sets the cells classified in the last frame that `now` (this
    // frame's ranges) does not hold to far.
    void forget_classified(pass& p, std::span<const classified> now);
    // Classifies item `i` of `place` by its drawn place, lists it as visible
    // or near and draws it when visible (unless it is drawn on top later).
    void classify_and_draw(pass& p, group_place& place, std::size_t i);
    void draw_header(pass& p, group_place& place);
    void draw_header_picture(pass& p, group_place& place, const pix::recti& box);
    void draw_marked_item(pass& p, const std::shared_ptr<drawable_item>& item, const item_marks& marks);
    void draw_item(pass& p, const group_place* place, item_cell& cell, drawable_item& item, const item_marks& marks);
    void draw_detail_row(pass& p, const group_place* place, item_cell& cell, drawable_item& item, const pix::recti& r,
                         const item_info& info, int opacity);
    void draw_thumbnail_cell(pass& p, const group_place* place, item_cell& cell, drawable_item& item, const pix::recti& r,
                             const item_info& info, const item_marks& marks, int opacity);
    void draw_fitted_thumbnail(pass& p, item_cell& cell, drawable_item& item, const pix::recti& box, int text_height,
                               int opacity);

    items_textures m_textures;
    std::vector<std::shared_ptr<drawable_item>> m_visible_items;
    std::vector<std::shared_ptr<drawable_item>> m_near_items;
    std::vector<classified> m_classified;  // the last frame's ranges
};

}  // namespace te
