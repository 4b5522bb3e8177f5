/*
 * Draws one frame of the items grid from a layout that has already been computed. paint fills a
 * pass with the view in content coordinates, lets draw_groups sort the items into visible and near
 * ones and draw headers and unmarked items, then puts the overlays and the focused, drop target
 * and hover items on top. Items are drawn at their gliding place, which may differ from their
 * cell. The cell ranges looked at are kept in m_classified, so that the next frame can mark as far
 * the cells that dropped out. Textures come from m_textures, which must be told of the new frame
 * before one is asked for.
 */
#include "views/items_painter.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"
#include "foundation/date.h"
#include "metadata/property_format.h"
#include "render/canvas.h"
#include "render/icon_numbers.h"
#include "render/text_layout.h"
#include "render/texture.h"
#include "views/items_actions.h"
#include "views/indexing_panels.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace te {
namespace {

constexpr int title_alignment = 2;   // one line, centred
constexpr int value_alignment = 3;   // one line, right-aligned
constexpr int name_alignment = 1;    // one line, left
// Rows of 100 pixels or less show only their background and flag marker, because draw_detail_row
// returns before the first column.
constexpr int detail_row_min_width = 101;
constexpr ui::colorref white = 0xFFFFFF;

// A detail row's disk or track number `value` in `col`; nothing for 0.
void draw_number_column(render::canvas& canvas, std::int32_t value, const pix::recti& col, const render::color& ink)
{
    if (value != 0)
        canvas.draw_text(std::to_string(value), col, 0, value_alignment, ink);
}

// A detail row's name column `col`: the item's title, with its count badges
// and, for an online item, the cloud at the right.
void draw_name_column(render::canvas& canvas, const item_info& info, const pix::recti& col, int opacity,
                      const marker_settings& markers, const render::color& ink)
{
    pix::recti name = draw_count_badges_right(canvas, info.duplicates, info.sidecars, col, opacity, markers);
    if (info.origin != 0) {
        // The small icon takes 16 pixels and the title keeps 4 more clear of it: with name.right
        // at 300 the cloud starts at 284 and the title ends at 280.
        canvas.draw_icon(icon::cloud, name.right - 16, name.top + (name.height() - 16) / 2, true, ink);
        name.right -= 20;
    }
    canvas.draw_text(info.title, name, 0, name_alignment, ink);
}

// Callers pass the negated scroll position to turn content coordinates into client ones: at scroll
// position 500 a top of 620 becomes 120.
pix::recti shifted(const pix::recti& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The item's extension after its last '.', lower case; empty without one.
std::string lower_extension(const drawable_item& item)
{
    const std::string_view name = item.name.c_str();
    const auto dot = name.rfind('.');
    // "photo.JPG" gives "jpg" and "a.tar.gz" gives "gz", while "name." and a name without a dot
    // give an empty text, so that the caller falls back to an icon.
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The sort line's text: the size, or the date created or modified in the
// user's short form (empty for a date that is not plausible).
std::string sort_line_text(const item_info& info, sort_order order)
{
    if (order == sort_order::size) {
        char text[64];
        return prop::format_size(info.size, text, sizeof text, /*approximate=*/false);
    }
    // Any order other than size and date_created ends up at the modified date, so the caller must
    // ask only when the caption plan has a sort line.
    const date_t date = order == sort_order::date_created ? info.created : date_t(info.modified);
    return date.to_date_text(/*short_form=*/true);
}

}  // namespace

// What the drawing methods share during one paint call. It holds references to paint's arguments
// and must not outlive the call. Only sy is set from the scroll position; sx stays 0.
struct items_painter::pass {
    pass(render::canvas& target, items_layout& grid, const items_frame& shown)
        : canvas(target), layout(grid), frame(shown)
    {
    }

    render::canvas& canvas;
    items_layout& layout;
    const items_frame& frame;
    pix::recti visible;  // V: content coordinates
    pix::recti near;     // N: V extended by its height above and below
    int sx = 0, sy = 0;
    items_painted out;

    render::color text(int opacity) const { return theme_colour(items_colour::text, opacity); }
};

// Later calls cover earlier ones, so the order here is the stacking order. The layout must already
// match frame.view, as cells and the scroll position are taken from it as they stand.
items_painted items_painter::paint(render::canvas& canvas, items_layout& layout, const items_frame& frame)
{
    const int w = frame.view.cx, h = frame.view.cy;
    const int sy = layout.scroll_y();
    pass p{canvas, layout, frame};
    p.visible = {0, sy, w, sy + h};
    // At scroll position 1000 in a view 600 high, the visible band is 1000 to 1600 and the near
    // band 400 to 2200.
    p.near = {0, sy - h, w, sy + 2 * h};
    p.sy = sy;
    p.out.visible = p.visible;
    m_textures.begin_frame(canvas);

    // While zooming the grid is skipped altogether, so the visible and near lists and the cells'
    // visibility keep the state of the last frame that drew it.
    if (!frame.zooming)
        draw_groups(p);
    if (frame.media)
        frame.media->render_media(canvas);
    // This return leaves focus_visible and textures_pending at their initial values.
    if (frame.zooming)
        return p.out;  // the picture at 100 % fills the view; the zoom tool draws its inset
    if (frame.panel)
        frame.panel(canvas);
    if (frame.indexing) {
        frame.indexing->draw(canvas, canvas_colour(ui::theme_color(items_colour::yellow), 255),
                             std::min(frame.panel_fade, frame.items_fade));
    }
    if (frame.searching && frame.searching->is_visible())
        frame.searching->draw(canvas);
    if (frame.zoom)
        frame.zoom(canvas);
    if (frame.focused) {
        item_cell* cell = nullptr;
        layout.place_of(*frame.focused, cell);
        // place_of leaves the cell null for an item that is not laid out. The flag is set even
        // when the drawing is left to the drop target or hover step below, so that a focused item
        // is drawn once, with all its marks together.
        p.out.focus_visible = cell && overlaps(frame.focused->place.rounded(), p.visible);
        if (p.out.focus_visible && frame.focused != frame.hover && frame.focused != frame.drop_target)
            draw_marked_item(p, frame.focused, {.focused = true});
    }
    if (frame.drop_target && frame.drop_target != frame.hover &&
        overlaps(frame.drop_target->place.rounded(), p.visible))
        draw_marked_item(p, frame.drop_target, {.focused = frame.drop_target == frame.focused, .drop_target = true});
    if (frame.has_items) {
        // The strip is given the bottom edge of each group, in content coordinates and in group
        // order.
        std::vector<int> bottoms;
        bottoms.reserve(layout.groups().size());
        for (const group_place& place : layout.groups())
            bottoms.push_back(place.bounds.bottom);
        draw_scroll_strip(canvas, frame.view, layout.content_height(), sy, bottoms,
                          {frame.over_strip, frame.strip_dragging, frame.hover_fade});
    }
    // Drawn after the scroll strip and the other marked items, so that the hover item lies above
    // them where they overlap.
    if (frame.hover && overlaps(frame.hover->place.rounded(), p.visible))
        draw_marked_item(p, frame.hover, {.hover = true,
                                          .focused = frame.hover == frame.focused,
                                          .drop_target = frame.hover == frame.drop_target});
    draw_splitter(canvas, layout.area().split, h, frame.over_splitter, frame.splitter_captured, frame.hover_fade);
    // Read last, once all header and item textures of this frame have been asked for.
    p.out.textures_pending = m_textures.pending();
    return p.out;
}

// Draws one item above the grid. Callers pass only the marks they know; selection and view focus
// are filled in here from the item and the frame.
void items_painter::draw_marked_item(pass& p, const std::shared_ptr<drawable_item>& item, const item_marks& marks)
{
    item_cell* cell = nullptr;
    const group_place* place = p.layout.place_of(*item, cell);
    if (!cell)
        return;
    item_marks m = marks;
    m.selected = item->selected;
    m.view_focused = p.frame.view_focused;
    draw_item(p, place, *cell, *item, m);
}

// Works in three steps: collect the cell ranges to look at, mark as far the cells that left them,
// then classify and draw. Both item lists are emptied first, so an empty grid leaves none behind.
void items_painter::draw_groups(pass& p)
{
    m_visible_items.clear();
    m_near_items.clear();
    const items_frame& f = p.frame;
    if (!f.has_items) {
        // With no current ranges, each remembered cell that still exists and is not yet far is set
        // to far.
        forget_classified(p, {});
        if (!f.answered)
            return;  // not loaded yet: "Searching..." says so
        // Centred in the grid, wrapped when longer than a line (a path).
        const int left = std::min(p.layout.area().split, f.view.cx - narrowest_grid);
        // A text of 40 pixels in a view 600 high starts at 280; one taller than the view starts at
        // 0, so that its beginning stays readable.
        const int top = std::max(0, (f.view.cy - f.empty_text_height) / 2);
        p.canvas.draw_text(f.empty_text, {left, top, f.view.cx - 4, top + f.empty_text_height}, 1,
                           ui::align_wrap_center, theme_colour(items_colour::light_text, f.items_fade));
        return;
    }
    // Items of groups near the view are classified too, so that their
    // thumbnails are asked for before they scroll in. Only the cells that
    // meet the near rectangle are looked at (found by halving, as cells
    // never go up along a group), and the items still gliding elsewhere.
    auto& groups = p.layout.groups();
    std::vector<classified> ranges;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const group_place& place = groups[g];
        if (!overlaps(place.bounds, p.near))
            continue;
        const auto [first, last] = cells_meeting(place, p.near);
        ranges.push_back({place.group.get(), g, first, last});
    }
    // Entries before this count are the ranges of whole groups; those added after it are single
    // gliding items, for which no header is drawn.
    const std::size_t group_ranges = ranges.size();
    // Returning true drops the entry from the gliding list. The bounds check comes first because
    // an entry holds plain indices into the layout's records.
    std::erase_if(p.layout.gliding(), [&](const item_ref& gliding) {
        if (gliding.group >= groups.size() || gliding.index >= groups[gliding.group].cells.size())
            return true;
        const group_place& place = groups[gliding.group];
        if (place.group->items[gliding.index]->place.rounded() == place.cells[gliding.index].bounds)
            return true;  // arrived: its cell's range covers it from now on
        // Worked out anew for each entry, since the push_back below may reallocate the vector and
        // invalidate its iterators.
        const auto end = ranges.begin() + static_cast<std::ptrdiff_t>(group_ranges);
        // An item already inside its group's range is not added again, as it would then be
        // classified and drawn twice.
        if (std::none_of(ranges.begin(), end, [&](const classified& r) { return r.holds(gliding); }))
            ranges.push_back({place.group.get(), gliding.group, gliding.index, gliding.index + 1});
        return false;
    });
    // Must run before m_classified is replaced below, as it compares the previous frame's ranges
    // with the new ones.
    forget_classified(p, ranges);
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        group_place& place = groups[ranges[r].index];
        // The header goes before the group's items because its backdrop covers the whole group box
        // and would otherwise hide them.
        if (r < group_ranges && overlaps(place.bounds, p.visible))
            draw_header(p, place);
        for (std::size_t i = ranges[r].first; i < ranges[r].last; ++i)
            classify_and_draw(p, place, i);
    }
    m_classified = std::move(ranges);
}

// Returns the half-open index range of the cells that meet the band of `area`; only top and bottom
// are compared. Both searches rely on tops and bottoms never going up along the cells. With rows
// at 0 to 100, 104 to 200 and 204 to 300, a band of 100 to 204 yields just the middle row, as
// touching edges do not count.
std::pair<std::size_t, std::size_t> items_painter::cells_meeting(const group_place& place, const pix::recti& area)
{
    const auto& cells = place.cells;
    const auto first = std::partition_point(cells.begin(), cells.end(),
                                            [&](const item_cell& c) { return c.bounds.bottom <= area.top; });
    const auto last =
        std::partition_point(first, cells.end(), [&](const item_cell& c) { return c.bounds.top < area.bottom; });
    return {static_cast<std::size_t>(first - cells.begin()), static_cast<std::size_t>(last - cells.begin())};
}

// Sets to far the cells that were classified in the last frame and are not in `now`. Cells that
// stay are left alone, so that classify_and_draw can compare them with their old value.
void items_painter::forget_classified(pass& p, std::span<const classified> now)
{
    std::vector<classified> sorted(now.begin(), now.end());
    std::sort(sorted.begin(), sorted.end(), [](const classified& a, const classified& b) {
        return a.index != b.index ? a.index < b.index : a.first < b.first;
    });
    // True when item `i` of group record `g` is classified in this frame.
    const auto classified_now = [&](std::size_t g, std::size_t i) {
        const auto after = [](const std::pair<std::size_t, std::size_t>& key, const classified& r) {
            return key.first != r.index ? key.first < r.index : key.second < r.first;
        };
        // Finds the first range starting after the item, then tests the one before it. With ranges
        // 10 to 20 and 35 to 36 in one group, item 15 lands on the second and steps back to the
        // first, which holds it.
        auto at = std::upper_bound(sorted.begin(), sorted.end(), std::pair{g, i}, after);
        return at != sorted.begin() && (--at)->holds({g, i});
    };
    auto& groups = p.layout.groups();
    for (const classified& before : m_classified) {
        // The group's record, which a new layout may have moved.
        std::size_t g = before.index;
        // The stored index is only a first guess. The stored group pointer is compared and not
        // dereferenced here, so it may belong to a group that has left the layout.
        if (g >= groups.size() || groups[g].group.get() != before.group) {
            const auto moved = std::find_if(groups.begin(), groups.end(),
                                            [&](const group_place& place) { return place.group.get() == before.group; });
            if (moved == groups.end())
                continue;  // gone, and its records with it
            g = static_cast<std::size_t>(moved - groups.begin());
        }
        auto& cells = groups[g].cells;
        // The group may hold fewer cells now than when the range was stored, hence the second
        // bound.
        for (std::size_t i = before.first; i < before.last && i < cells.size(); ++i) {
            if (cells[i].visibility == 0 || classified_now(g, i))
                continue;
            cells[i].visibility = 0;
            p.out.visibility_changed = true;
        }
    }
}

// Updates one cell's visibility and draws the item when it is visible. The test uses the item's
// gliding place, so an item still on its way counts where it is seen, not where it will arrive.
void items_painter::classify_and_draw(pass& p, group_place& place, std::size_t i)
{
    const items_frame& f = p.frame;
    const std::shared_ptr<drawable_item>& item = place.group->items[i];
    item_cell& cell = place.cells[i];
    ++p.out.items_looked_at;
    const pix::recti drawn = item->place.rounded();
    // Visible wins over near: with a view of 1000 to 1600, an item at 1590 to 1700 is visible (1)
    // and one at 1650 to 1750 is near (2).
    const std::uint8_t visibility = overlaps(drawn, p.visible) ? 1 : overlaps(drawn, p.near) ? 2 : 0;
    if (visibility != cell.visibility) {
        cell.visibility = visibility;
        p.out.visibility_changed = true;
    }
    if (visibility == 2)
        m_near_items.push_back(item);
    if (visibility != 1)
        return;
    // Marked items are listed as visible too, even though their drawing is left to paint.
    m_visible_items.push_back(item);
    if (item == f.focused || item == f.hover || item == f.drop_target)
        return;  // drawn on top afterwards
    draw_item(p, &place, cell, *item, {.selected = item->selected, .view_focused = f.view_focused});
}

// Draws a group's backdrop, picture or icon, hover highlight and header elements, in that order,
// so that the texts stay above the highlight.
void items_painter::draw_header(pass& p, group_place& place)
{
    const items_frame& f = p.frame;
    const int a = f.items_fade;
    const pix::recti r = shifted(place.bounds, -p.sx, -p.sy);
    const pix::recti text = shifted(place.header_text, -p.sx, -p.sy);
    // Drawn only where no picture covers it: the header and the gaps.
    p.canvas.draw_backdrop(r, canvas_colour(ui::theme_color(items_colour::grey), mul_div(a, 3, 4)));
    if (place.picture_header)
        draw_header_picture(p, place, {r.left + 4, r.top + 4, r.left + 146, text.bottom});
    if (place.group == f.hovered_group) {
        // The clickable element under the pointer, else the band that
        // selects the group's items.
        pix::recti lit;
        if (!f.hovered_element.is_empty())
            lit = shifted(f.hovered_element, -p.sx, -p.sy);
        else if (!place.group->items.empty())
            lit = {r.left, r.top, r.right, text.bottom + 4};
        // The rectangle is still empty for a hovered group without items when no element is under
        // the pointer, and nothing is lit then.
        if (!lit.is_empty())
            fill_shaded(p.canvas, lit, ui::theme_color(items_colour::light_grey), std::min(f.hover_fade, a) / 2);
    }
    if (!place.picture_header) {
        // Centres the 32 pixel icon in the header band: with the top at 100 and the text's bottom
        // at 156 the band ends at 160 and the icon starts at 114.
        p.canvas.draw_icon(place.group->icon, r.left + 10, (r.top + text.bottom + 4 - 32) / 2, /*small=*/false,
                           p.text(a));
    }
    const auto& elements = place.group->elements.elements();
    // Elements come from the group and their bounds from the layout; the loop stops at the shorter
    // list, so an element without a place is not drawn.
    for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i) {
        const header_element& element = elements[i];
        const pix::recti b = shifted(place.header.bounds[i], -p.sx, -p.sy).grown(-header_flow::padding);
        if (element.kind == header_element::type::icon) {
            p.canvas.draw_icon(element.icon, b.left, b.top, element.small, p.text(a));
            continue;
        }
        // Colour 0 means the theme's text colour, so an element cannot ask for black here.
        const render::color colour = element.colour != 0 ? canvas_colour(element.colour, a) : p.text(a);
        p.canvas.draw_text(element.text, b, element.font_kind, element.alignment, colour);
    }
}

// The header shows the picture of the hover item, else of the focused
// item, when it belongs to the group, else of the group's first item with
// one.
void items_painter::draw_header_picture(pass& p, group_place& place, const pix::recti& box)
{
    const auto shows = [&](const std::shared_ptr<drawable_item>& item) {
        // An item's link to its group is weak; when that group is gone, lock() gives null and the
        // item does not match.
        return item && has_thumbnail(*item) && item->group.lock() == place.group;
    };
    std::shared_ptr<drawable_item> picture = shows(p.frame.hover)     ? p.frame.hover
                                             : shows(p.frame.focused) ? p.frame.focused
                                                                      : nullptr;
    for (std::size_t i = 0; !picture && i < place.group->items.size(); ++i)
        if (has_thumbnail(*place.group->items[i]))
            picture = place.group->items[i];
    if (!picture)
        return;
    const pix::recti fitted = pix::recti::center_fit(thumbnail_size(*picture), box, /*keep_small=*/false);
    const render::texture* texture =
        m_textures.header_texture(p.canvas, place, picture, {fitted.width(), fitted.height()});
    if (!texture)
        return;
    // The fainter of the two fades counts, so a picture still fading in does not outrun its own
    // fade when the grid is fully shown.
    const int alpha = std::min(p.frame.items_fade, picture->thumbnail_fade.current);
    p.canvas.draw_texture(*texture, fitted, {0, 0, texture->width(), texture->height()}, canvas_colour(white, alpha));
}

// The common path for plain and marked items. A null `place` is drawn as a thumbnail cell; a
// detail row gets its background here, while a thumbnail cell draws its own.
void items_painter::draw_item(pass& p, const group_place* place, item_cell& cell, drawable_item& item,
                              const item_marks& marks)
{
    const pix::recti r = shifted(item.place.rounded(), -p.sx, -p.sy);
    const int opacity = std::min(item.fade.current, p.frame.items_fade);
    item_info info;
    item.display_info(info);
    if (place && place->is_detail()) {
        draw_item_background(p.canvas, /*detail_row=*/true, marks, opacity, r);
        draw_detail_row(p, place, cell, item, r, info, opacity);
    } else {
        draw_thumbnail_cell(p, place, cell, item, r, info, marks, opacity);
    }
    // Drawn last so that neither the picture nor the caption covers it.
    draw_flag_marker(p.canvas, info.flag, r.left - 2, r.top - 2, opacity);
}

void items_painter::draw_detail_row(pass& p, const group_place* place, item_cell& cell, drawable_item& item,
                                    const pix::recti& r, const item_info& info, int opacity)
{
    if (r.width() < detail_row_min_width)
        return;
    const marker_settings& markers = p.frame.markers;
    // Without a group record all widths are 0, and each column is then skipped.
    const detail_columns columns = place ? place->columns : detail_columns{};
    const auto& w = columns.widths;
    const int top = r.top + 2, bottom = r.bottom - 2;
    const render::color ink = p.text(opacity);
    int x = r.left + 6;
    // Each shown column takes its width and 4 pixels after it.
    const auto next_column = [&](detail_columns::column c) {
        const pix::recti col{x, top, x + w[c], bottom};
        x += w[c] + 4;
        return col;
    };

    if (w[detail_columns::icon] > 0) {
        const pix::recti col = next_column(detail_columns::icon);
        const bool picture_header = place && place->picture_header;
        // Under a picture header only videos keep their thumbnail in the row; other items show
        // their icon.
        if (has_thumbnail(item) && (!picture_header || item.kind == file_kind::video))
            draw_fitted_thumbnail(p, cell, item, col, 0, opacity);
        else
            p.canvas.draw_icon(info.icon, col.left + (col.width() - 16) / 2, col.top + (col.height() - 16) / 2,
                               /*small=*/true, ink);
    }
    for (const auto c : {detail_columns::disk, detail_columns::track})
        if (w[c] > 0)
            draw_number_column(p.canvas, (c == detail_columns::disk ? info.disk : info.track) & 0xFFFF,
                               next_column(c), ink);
    if (w[detail_columns::name] > 0)
        draw_name_column(p.canvas, info, next_column(detail_columns::name), opacity, markers, ink);
    // A value column, its cell first tinted by where the value lies in the
    // group's range when "HighlightLargeItems" is on.
    const auto value_column = [&](detail_columns::column c, std::int32_t value, const detail_columns::range& range,
                                  const std::string& text) {
        if (w[c] <= 0)
            return;
        // The column is taken before the text is tested, so an empty value still holds its place
        // and the columns to its right stay aligned.
        const pix::recti col = next_column(c);
        if (text.empty())
            return;
        if (markers.highlight_large && range.spread()) {
            // In a range of 100 to 500 the value 300 gives 200 * 160 / 400 = 80; the lowest value
            // gets 0 and the highest 160. spread() has made sure that the divisor is not 0.
            const int strength = mul_div(value - range.low, 160, range.high - range.low);
            fill_shaded(p.canvas, col.grown(2), ui::theme_color(items_colour::yellow), std::min(strength, opacity));
        }
        p.canvas.draw_text(text, col, 0, value_alignment, ink);
    };
    // Shared by the duration and the size: each formatted text becomes a std::string before the
    // buffer is used again.
    char buffer[64];
    value_column(detail_columns::count, info.count, columns.counts,
                 info.count > 0 ? std::to_string(info.count) + " items" : std::string());
    if (w[detail_columns::detail] > 0) {
        const pix::recti col = next_column(detail_columns::detail);
        if (info.details[0] != 0)
            p.canvas.draw_text(info.details, col, 0, value_alignment, ink);
    }
    value_column(detail_columns::duration, info.duration, columns.durations,
                 info.duration > 0 ? prop::format_duration(info.duration, buffer, sizeof buffer, false) : "");
    // Shifted to KiB to match the unit of the group's size range: 5242880 bytes become 5120.
    value_column(detail_columns::size, static_cast<std::int32_t>(info.size >> 10), columns.sizes,
                 info.size != 0 ? prop::format_size(info.size, buffer, sizeof buffer, false) : "");
}

void items_painter::draw_thumbnail_cell(pass& p, const group_place* place, item_cell& cell, drawable_item& item,
                                        const pix::recti& r, const item_info& info, const item_marks& marks, int opacity)
{
    draw_item_background(p.canvas, /*detail_row=*/false, marks, opacity, r);
    const bool thumb = has_thumbnail(item);
    caption_facts facts;
    facts.hover = marks.hover;
    facts.thumbnail = thumb;
    facts.other_group = place && place->group->other_group;
    facts.order = p.frame.order;
    facts.rating = info.rating;
    // Caption heights depend on the width they were measured at, so the hover item takes the
    // frame's own measures instead of its cell's.
    const caption_heights& heights = marks.hover ? p.frame.hover_caption : cell.caption;
    const caption_plan caption = plan_caption(heights, facts);
    const int text_height = caption.height;

    const pix::recti inner = r.grown(-2);
    pix::recti picture = inner;
    // A cell 120 high has an inner height of 116, and a caption of 36 leaves 80 for the extension
    // or icon. When the caption would take it all, the full inner height is kept and the caption
    // is drawn over it.
    if (inner.height() > text_height)
        picture.bottom -= text_height;

    const render::color ink = p.text(opacity);
    if (thumb) {
        // An item that is selected and has no other mark gets a picture box 6 pixels smaller on
        // each side, which leaves its background showing as a frame.
        const bool framed = marks.selected && !marks.hover && !marks.focused && !marks.drop_target;
        draw_fitted_thumbnail(p, cell, item, framed ? r.grown(-6) : r, text_height, opacity);
    } else if (const std::string ext = lower_extension(item); !ext.empty()) {
        p.canvas.draw_text(ext, picture, 1, title_alignment, ink);
    } else {
        p.canvas.draw_icon(info.icon, picture.left + (picture.width() - 32) / 2,
                           picture.top + (picture.height() - 32) / 2, /*small=*/false, ink);
    }
    // Without texts nothing further is drawn, the stars included.
    if (!caption.texts)
        return;

    const ui::colorref item_colour = ui::theme_color(item.selected ? items_colour::accent : items_colour::grey);
    // The band reaches from 2 pixels above the lines to the cell's bottom: with r.bottom at 200
    // and 36 pixels of lines, y is 160 and the band is 40 high.
    int y = inner.bottom - text_height - 2;
    fill_shaded(p.canvas, {r.left, y, r.right, r.bottom}, item_colour, mul_div(opacity, 8, 10));
    // Hands out the next line from the top and moves y below it, so the calls must keep the order
    // title, detail, sort line; the stars use the y left at the end.
    const auto line = [&](int height) {
        const pix::recti l{r.left + 2, y, r.right - 2, y + height};
        y += height;
        return l;
    };
    pix::recti title = draw_count_badges_right(p.canvas, info.duplicates, info.sidecars, line(heights.title), opacity,
                                          p.frame.markers);
    if (info.origin != 0) {
        p.canvas.draw_icon(icon::cloud, title.left, title.top, /*small=*/true, ink);
        title.left += 20;
    }
    p.canvas.draw_text(info.title, title, info.is_folder != 0 ? 1 : 0, title_alignment, ink);
    if (caption.detail)
        p.canvas.draw_text(info.details, line(heights.detail), 0, title_alignment, ink);
    if (caption.sort_line)
        p.canvas.draw_text(sort_line_text(info, p.frame.order), line(heights.sort_line), 0, title_alignment, ink);
    if (caption.rating) {
        // Three stars in a cell 200 wide take 48 pixels and start 76 from its left edge.
        const int left = r.left + (r.width() - 16 * info.rating) / 2;
        for (int i = 0; i < info.rating; ++i)
            p.canvas.draw_icon(icon::star, left + 16 * i, y + 2, /*small=*/true, ink);
    }
}

// Draws the item's texture fitted into `box`; while its texture is not
// made (past the frame's budget, or the picture does not decode) a
// placeholder takes its place.
void items_painter::draw_fitted_thumbnail(pass& p, item_cell& cell, drawable_item& item, const pix::recti& box,
                                          int text_height, int opacity)
{
    const pix::sizei thumb = thumbnail_size(item);
    const pix::recti fitted = fit_picture(thumb, box, text_height);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return;
    // Set only while still (0, 0), before the texture is asked for with this cell. The height
    // follows the thumbnail's own proportions at the fitted width: 300 by 200 shown 150 wide gives
    // 100.
    if (cell.display_size == pix::sizei{})
        cell.display_size = {fitted.width(), mul_div(thumb.cy, fitted.width(), thumb.cx)};
    const render::texture* texture = m_textures.item_texture(p.canvas, p.layout, item, cell);
    const int alpha = std::min(opacity, item.thumbnail_fade.current);
    if (!texture) {
        fill_shaded(p.canvas, fitted, ui::theme_color(items_colour::grey), alpha / 2);
        return;
    }
    const pix::sizei made{texture->width(), texture->height()};
    // Prefers the source rectangle that maps texels to device pixels one to one; when there is
    // none, texture_source supplies it.
    const pix::recti source = texel_for_pixel_source(made, {fitted.width(), fitted.height()}, p.canvas.pixel_ratio())
                                  .value_or(texture_source(made, {fitted.width(), fitted.height()}));
    p.canvas.draw_texture(*texture, fitted, source, canvas_colour(white, alpha));
}

}  // namespace te
