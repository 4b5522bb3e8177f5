// views/items_layout.h: where the items grid puts its side panel, its group
// headers and its items. Pure arithmetic over the view size, two settings
// ("ItemsScale", "ItemSplitter"), the thumbnails' sizes and font metrics.
//
// The view's width is split by a border: the side panel left of it, the
// grid right of it, with a scroll strip of 20 pixels at the right edge
// while the content is taller than the view. Groups follow each other down
// the grid: a header band, then the items as justified rows of thumbnails
// or as one detail row each. Coordinates are content coordinates: client
// coordinates with the scroll position added.
//
// Invariants after layout():
//  1. groups() holds one record per group given, in order, and each
//     record's cells one per item of its group, in order.
//  2. A justified row holds at most 100 items; every cell is at least 20
//     pixels wide; a row's height lies within half and twice the nominal
//     cell height; the last row of a group is never widened. A row widens
//     or narrows its cells in proportion to their widths at the nominal
//     height, so the pictures of one row share one height and fill their
//     cells; every full row ends at the same x.
//  6. Thumbnail cells, grown by `cell_frame`, lie inside their group's box.
//  3. The scroll position lies within 0..max(0, content height - view
//     height).
//  4. The reserve for the scroll strip matches whether the content is
//     taller than the view, after at most two passes.
//  5. Along a group's cells neither the tops nor the bottoms go up, so
//     the cells meeting a band of the view are found by halving.
// User-interface thread only.
#pragma once

#include "catalogue/sort_order.h"
#include "media/geometry.h"
#include "views/header_flow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace te {

class drawable_item;
class items_metrics_i;
class item_break;

inline constexpr int grid_margin = 8;
inline constexpr int grid_spacing = 4;
inline constexpr int scroll_strip_width = 20;
inline constexpr int max_row_items = 100;
inline constexpr int min_cell_width = 20;
inline constexpr int narrowest_grid = 64;  // the grid keeps this much of the view
// The band drawn around a focused or hovered thumbnail cell; rows keep one
// pixel more than this from their group's box on every side.
inline constexpr int cell_frame = 7;
inline constexpr int row_inset = cell_frame + 1;

// The nominal row height of a thumbnail size step: ItemsScale 0 for a
// value below 1, else the value modulo 8, into 71, 82, 95, 110, 126, 146,
// 169, 195.
int thumbnail_row_height(int items_scale);

// The border between side panel and grid: mul_div(item_splitter, width,
// 10000).
int splitter_position(int item_splitter, int view_width);

// The room of the bar over the side panel `panel` (the indexing notice):
// the bar spans the inner rectangle (left + 8, top + 8, right - 4,
// bottom - 8) from its top, and shows only when that rectangle is at least
// 201 pixels each way.
struct side_bar_room {
    pix::recti inner;
    bool large = false;

    static side_bar_room of(const pix::recti& panel);
};

// How the width is shared, for one view size and one scroll-strip state.
struct grid_area {
    int split = 0;        // the border
    int left = 0;         // L: the grid's left edge
    int right = 0;        // R: the grid's right edge
    int row_height = 0;   // rh: nominal row height
    int cell_height = 0;  // H0: rh + spacing

    int available() const { return right - left; }

    // L = min(split, W - 64) + spacing; R = W - 4 - (20 with the scroll
    // strip, else spacing).
    static grid_area of(int view_width, int item_splitter, int items_scale, bool scroll_strip);
};

// The columns of a detail group, measured once per group and font size.
struct detail_columns {
    enum column { icon, disk, track, name, count, detail, duration, size, column_count };

    struct range {
        std::int32_t low = 0;
        std::int32_t high = 0;
        bool any = false;
        void add(std::int32_t value);
        // True when the values differ (low < high).
        bool spread() const { return any && low < high; }
    };

    bool dirty = true;  // the measured widths must be computed
    std::array<int, column_count> measured{};
    std::array<int, column_count> widths{};  // after fitting; 0 = hidden
    std::int32_t largest_disk = 0;
    range counts, durations, sizes;  // sizes in KiB

    // Fits the measured widths into `available` pixels (see the .cpp for
    // the order in which columns narrow and hide); clears `dirty`.
    void fit(int available);
};

// The heights of an item's caption lines at one width (a cell's, or the
// enlarged hover rectangle's), measured while laying out so that drawing
// never measures: the title in its font (kind 1 for folders, else 0) and
// the detail text (kind 0), both centred and wrapped at that width, and
// the sort line (one line of kind 0). 0 for a line without text.
struct caption_heights {
    int title = 0;
    int detail = 0;
    int sort_line = 0;
};

// Measures `item`'s caption lines `width` pixels wide.
caption_heights measure_caption(const drawable_item& item, int width, items_metrics_i& metrics);

// What decides a thumbnail cell's caption.
struct caption_facts {
    bool hover = false;        // drawn as the enlarged hover item
    bool thumbnail = false;    // the item has a complete thumbnail
    bool other_group = false;  // its group always shows captions
    sort_order order = sort_order::standard;
    int rating = 0;
};

// The lines a thumbnail cell shows under its picture, and their height:
// the texts show when hovered, without a thumbnail, or in a group that
// always shows them; the detail line only when hovered and not empty; the
// sort line (size or a date) for the orders by size or date; the stars
// (20 pixels) for a rating above 0 unless the order is by rating.
struct caption_plan {
    bool texts = false;
    bool detail = false;
    bool sort_line = false;
    bool rating = false;
    int height = 0;  // T: the lines' total height
};
caption_plan plan_caption(const caption_heights& heights, const caption_facts& facts);

// One item's place.
struct item_cell {
    pix::recti bounds;        // content coordinates
    caption_heights caption;  // at the bounds' width, while the cell shows its caption unhovered
    int caption_width = -1;   // the width `caption` was measured at; -1: not measured
    pix::sizei display_size;  // the picture's size on screen (logical pixels); (0, 0) without thumbnail
    pix::sizei texture_size_for;  // the device pixels the item's texture was made for
    std::uint32_t texture_serial_for = 0;  // ... and the item's thumbnail_serial then
    std::uint8_t visibility = 0;  // 0 far, 1 visible, 2 near
};

// An item of the layout: its group record and its index there.
struct item_ref {
    std::size_t group = 0;
    std::size_t index = 0;
};

// One group's place.
struct group_place {
    std::shared_ptr<item_break> group;
    pix::recti bounds;        // from the header's top to below the last row
    pix::recti header_text;   // the header elements' rectangle
    int header_height = 0;
    bool picture_header = false;
    header_flow header;  // element bounds in content coordinates
    detail_columns columns;
    std::vector<item_cell> cells;  // one per item of the group
    // The header picture's texture (in group->textures[0]) was made from
    // this item's thumbnail (by its serial) at this size.
    std::weak_ptr<drawable_item> header_picture_item;
    pix::sizei header_picture_size;
    std::uint32_t header_picture_serial = 0;

    bool is_detail() const;
};

// True when the item carries a complete thumbnail picture.
bool has_thumbnail(const drawable_item& item);

// The thumbnail's pixel size; (0, 0) without a complete one.
pix::sizei thumbnail_size(const drawable_item& item);

// The hover item's enlarged rectangle (inputs in content coordinates).
struct enlarge_input {
    pix::recti bounds;            // the item's cell
    pix::recti visible;           // (scroll x, scroll y, + view width, + view height)
    bool detail_row = false;
    pix::sizei thumbnail;         // (0, 0) without one
    int row_height = 0;      // rh
    int font_height = 0;     // f
    bool has_detail_text = false;
    sort_order order = sort_order::standard;
    int rating = 0;
};
pix::recti enlarged_rect(const enlarge_input& in);

class items_layout {
public:
    struct inputs {
        int view_width = 0;
        int view_height = 0;
        int items_scale = 5;
        int item_splitter = 5000;
        bool animate = false;  // items glide to new places and fade in (else they jump and show at once)
    };

    // Places every group and item of `groups` for `in` and aims each item's
    // gliding place (drawable_item::place) at its cell, finishing each
    // item's fade when `animate` is off; records of groups
    // that were laid out before (same group object) keep their detail
    // columns and texture sizes. Lays out a second time when the scroll
    // strip's need flipped. Returns the number of passes run (1 or 2).
    int layout(std::span<const std::shared_ptr<item_break>> groups, const inputs& in, items_metrics_i& metrics);

    // Forgets every record (a new item list: cells start far and without
    // texture).
    void clear()
    {
        m_groups.clear();
        m_gliding.clear();
    }

    // Stores y clamped to 0..max(0, content height - view height); true
    // when the position changed.
    bool set_scroll(int y);

    // The scroll position that shows `cell` (content coordinates): unchanged
    // when it is within the view, else its top or its bottom at the view's
    // edge.
    int scroll_to_show(const pix::recti& cell) const;

    const std::vector<group_place>& groups() const { return m_groups; }
    std::vector<group_place>& groups() { return m_groups; }
    // The items whose gliding place had not reached their cell when they
    // were laid out (none without `animate`): drawn where they are, which
    // may be far from their cells. Until the next layout or clear(); the
    // painter drops those that arrived.
    std::vector<item_ref>& gliding() { return m_gliding; }
    const grid_area& area() const { return m_area; }
    const inputs& last_inputs() const { return m_inputs; }
    int content_width() const { return m_content_width; }
    int content_height() const { return m_content_height; }
    int scroll_y() const { return m_scroll_y; }
    bool needs_scroll() const { return m_content_height > m_inputs.view_height; }

    // The first group whose header band holds `point` (edges included), or
    // null.
    const group_place* group_at(pix::pointd point) const;

    // The cell of `item`, or null when it is not laid out.
    const item_cell* cell_of(const drawable_item& item) const;

    // The record of `item`'s group with `cell` set to its cell; null (and
    // `cell` null) when it is not laid out.
    group_place* place_of(const drawable_item& item, item_cell*& cell);

private:
    void layout_pass(std::span<const std::shared_ptr<item_break>> groups, items_metrics_i& metrics);
    int place_header(group_place& place, int y, items_metrics_i& metrics);
    int place_detail_rows(group_place& place, int y, items_metrics_i& metrics);
    int place_justified_rows(group_place& place, int y);
    void measure_captions(group_place& place, bool items_changed, items_metrics_i& metrics);
    void finish_header(group_place& place, int header_top, int bottom, items_metrics_i& metrics);

    std::vector<group_place> m_groups;
    std::vector<item_ref> m_gliding;
    grid_area m_area;
    inputs m_inputs;
    int m_content_width = 0;
    int m_content_height = 0;
    int m_scroll_y = 0;
    int m_measured_font = 0;  // the normal font's height the kept measures were taken at
};

}  // namespace te
