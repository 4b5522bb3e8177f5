#include "views/items_layout.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"
#include "metadata/property_format.h"
#include "views/items_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace te {
namespace {

constexpr std::array<int, 8> row_heights = {71, 82, 95, 110, 126, 146, 169, 195};
constexpr int picture_header_width = 150;
constexpr int icon_header_width = 48;
constexpr int header_right_reserve = 32;
constexpr int picture_header_height = 120;
constexpr int icon_header_height = 48;
constexpr int row_gap = 2;               // between cells and between rows
constexpr int detail_measure_width = 500;
constexpr int text_left = 1;             // alignment code of measured column texts
constexpr int empty_content_height = 48;
constexpr int content_bottom_reserve = 56;

bool any_thumbnail(const item_break& group)
{
    return std::any_of(group.items.begin(), group.items.end(),
                       [](const auto& item) { return has_thumbnail(*item); });
}

// The picture header shows at widths above 300 for groups that ask for it
// (albums show their cover) and have a picture to show.
bool wants_picture_header(const item_break& group, int width)
{
    return width > 300 && group.music_album && any_thumbnail(group);
}

int text_width(items_metrics_i& metrics, std::string_view text)
{
    return metrics.measure_text(text, 0, text_left, detail_measure_width).cx;
}

// The larger of `width` and the measured width of `text`.
void widen(int& width, items_metrics_i& metrics, std::string_view text)
{
    width = std::max(width, text_width(metrics, text));
}

// Measures every column of a detail group over its items.
void measure_columns(detail_columns& columns, const item_break& group, items_metrics_i& metrics)
{
    columns.measured = {};
    columns.largest_disk = 0;
    columns.counts = columns.durations = columns.sizes = {};
    auto& m = columns.measured;
    for (const auto& item : group.items) {
        const pix::sizei thumb = thumbnail_size(*item);
        m[detail_columns::icon] =
            std::max(m[detail_columns::icon], thumb.cx > 0 ? std::min(64, mul_div(16, thumb.cx, thumb.cy)) : 16);
        item_info info;
        item->display_info(info);
        const std::int32_t disk = info.disk & 0xFFFF;
        const std::int32_t track = info.track & 0xFFFF;
        if (disk != 0) {
            widen(m[detail_columns::disk], metrics, std::to_string(disk));
            columns.largest_disk = std::max(columns.largest_disk, disk);
        }
        if (track != 0)
            widen(m[detail_columns::track], metrics, std::to_string(track));
        widen(m[detail_columns::name], metrics, info.title);
        if (info.details[0] != 0)
            widen(m[detail_columns::detail], metrics, info.details);
        if (info.count > 0) {
            widen(m[detail_columns::count], metrics, std::to_string(info.count) + " items");
            columns.counts.add(info.count);
        }
        char text[64];
        if (info.duration > 0) {
            widen(m[detail_columns::duration], metrics,
                  prop::format_duration(info.duration, text, sizeof text, /*approximate=*/false));
            columns.durations.add(info.duration);
        }
        if (info.size != 0) {
            widen(m[detail_columns::size], metrics,
                  prop::format_size(info.size, text, sizeof text, /*approximate=*/false));
            columns.sizes.add(static_cast<std::int32_t>(info.size >> 10));
        }
    }
}

}  // namespace

int thumbnail_row_height(int items_scale)
{
    const int step = items_scale > 0 ? items_scale % 8 : 0;
    return row_heights[static_cast<std::size_t>(step)];
}

int splitter_position(int item_splitter, int view_width)
{
    return mul_div(item_splitter, view_width, 10000);
}

side_bar_room side_bar_room::of(const pix::recti& panel)
{
    side_bar_room room;
    room.inner = {panel.left + 8, panel.top + 8, panel.right - 4, panel.bottom - 8};
    room.large = room.inner.width() >= 201 && room.inner.height() >= 201;
    return room;
}

grid_area grid_area::of(int view_width, int item_splitter, int items_scale, bool scroll_strip)
{
    grid_area a;
    a.split = splitter_position(item_splitter, view_width);
    a.left = std::min(a.split, view_width - narrowest_grid) + grid_spacing;
    a.right = view_width - 4 - (scroll_strip ? scroll_strip_width : grid_spacing);
    a.row_height = thumbnail_row_height(items_scale);
    a.cell_height = a.row_height + grid_spacing;
    return a;
}

void detail_columns::range::add(std::int32_t value)
{
    low = any ? std::min(low, value) : value;
    high = any ? std::max(high, value) : value;
    any = true;
}

// Columns give way in this order while the row is too wide: the name to
// half the width; disk and detail text; size, duration and track one by
// one; the name to the whole width; the count. Room left widens the name.
void detail_columns::fit(int available)
{
    widths = measured;
    if (largest_disk < 2)
        widths[disk] = 0;
    dirty = false;
    const auto total = [this] {
        int sum = 0;
        for (const int w : widths)
            sum += w > 0 ? w + 4 : 0;
        return sum;
    };
    if (total() > available)
        widths[name] = std::min(widths[name], available / 2);
    if (total() > available)
        widths[disk] = widths[detail] = 0;
    for (const column c : {size, duration, track})
        if (total() > available)
            widths[c] = 0;
    if (total() > available)
        widths[name] = available;
    if (total() > available)
        widths[count] = 0;
    const int t = total();
    if (t < available)
        widths[name] += available - t;
}

bool group_place::is_detail() const
{
    return group && group->display_mode == display_details;
}

bool has_thumbnail(const drawable_item& item)
{
    return item.thumbnail.is_complete();
}

pix::sizei thumbnail_size(const drawable_item& item)
{
    if (!has_thumbnail(item))
        return {};
    return {static_cast<int>(item.thumbnail.width()), static_cast<int>(item.thumbnail.height())};
}

caption_heights measure_caption(const drawable_item& item, int width, items_metrics_i& metrics)
{
    constexpr int centred = 2;
    item_info info;
    item.display_info(info);
    caption_heights heights;
    heights.title = metrics.measure_text(info.title, info.is_folder != 0 ? 1 : 0, centred, width).cy;
    if (info.details[0] != 0)
        heights.detail = metrics.measure_text(info.details, 0, centred, width).cy;
    heights.sort_line = metrics.font_height(0);
    return heights;
}

caption_plan plan_caption(const caption_heights& heights, const caption_facts& facts)
{
    caption_plan plan;
    plan.texts = facts.hover || !facts.thumbnail || facts.other_group;
    if (!plan.texts)
        return plan;
    plan.detail = facts.hover && heights.detail > 0;
    plan.sort_line = facts.order == sort_order::size || facts.order == sort_order::date_created ||
                     facts.order == sort_order::date_modified;
    plan.rating = facts.order != sort_order::rating && facts.rating > 0;
    plan.height = heights.title + (plan.detail ? heights.detail : 0) + (plan.sort_line ? heights.sort_line : 0) +
                  (plan.rating ? 20 : 0);
    return plan;
}

pix::recti enlarged_rect(const enlarge_input& in)
{
    const pix::recti& b = in.bounds;
    const pix::recti& v = in.visible;
    if (in.detail_row)
        return pix::recti::move_inside(b, v);
    const int bw = b.width(), bh = b.height();
    const double box_w = std::max(bw + 8, 2 * in.row_height);
    const double box_h = std::max(bh + 8, 2 * in.row_height);
    int pw = bw, ph = bh;
    if (in.thumbnail.cx > 0 && in.thumbnail.cy > 0) {
        const double s = std::min(box_h / in.thumbnail.cy, box_w / in.thumbnail.cx);
        pw = std::max(1, static_cast<int>(in.thumbnail.cx * s));
        ph = std::max(1, static_cast<int>(in.thumbnail.cy * s));
    }
    const int width = std::max(pw, 100);
    int text = in.font_height;
    if (in.has_detail_text)
        text += in.font_height;
    if (in.order == sort_order::size || in.order == sort_order::date_created || in.order == sort_order::date_modified)
        text += in.font_height;
    if (in.order != sort_order::rating && in.rating > 0)
        text += 20;
    const int height = text + ph + 8;

    int left = b.left + (bw - width) / 2;
    int top = b.top + (bh - height) / 2;
    if (left + width > v.right - 12)
        left = v.right - 12 - width;
    else if (left < v.left + 8)
        left = v.left + 8;
    if (top + height > v.bottom - 8)
        top = v.bottom - 8 - height;
    else if (top < v.top + 8)
        top = v.top + 8;
    return {left, top, left + width, top + height};
}

int items_layout::layout(std::span<const std::shared_ptr<item_break>> groups, const inputs& in,
                         items_metrics_i& metrics)
{
    m_inputs = in;
    const bool had_strip = m_content_height > in.view_height;
    m_area = grid_area::of(in.view_width, in.item_splitter, in.items_scale, had_strip);
    layout_pass(groups, metrics);
    if (needs_scroll() == had_strip)
        return 1;
    // The strip appeared (or went): once more at the new width, and no more,
    // even when the new width flips the need back.
    m_area = grid_area::of(in.view_width, in.item_splitter, in.items_scale, !had_strip);
    layout_pass(groups, metrics);
    return 2;
}

void items_layout::layout_pass(std::span<const std::shared_ptr<item_break>> groups, items_metrics_i& metrics)
{
    // Keep the records of groups laid out before: their measured columns
    // and the sizes their textures were made at.
    std::vector<group_place> previous = std::move(m_groups);
    m_gliding.clear();
    // Measures kept from a pass at another font size are measured again.
    const int font = metrics.font_height(0);
    const bool font_changed = font != m_measured_font;
    m_measured_font = font;
    std::unordered_map<const item_break*, std::size_t> index;
    const bool same_order = previous.size() == groups.size() &&
                            std::equal(groups.begin(), groups.end(), previous.begin(),
                                       [](const auto& g, const group_place& p) { return g == p.group; });
    if (!same_order)
        for (std::size_t i = 0; i < previous.size(); ++i)
            index.emplace(previous[i].group.get(), i);

    m_groups.clear();
    m_groups.reserve(groups.size());
    int y = grid_margin;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        if (!group)
            continue;
        group_place place;
        if (same_order) {
            place = std::move(previous[i]);
        } else if (const auto found = index.find(group.get()); found != index.end()) {
            place = std::move(previous[found->second]);
        }
        place.group = group;
        const bool items_changed = (group->needs_layout.exchange(0) != 0) || font_changed;
        if (items_changed)
            place.columns.dirty = true;
        if (place.cells.size() != group->items.size())
            place.cells.assign(group->items.size(), item_cell{});

        const int header_top = y;
        y = place_header(place, y, metrics);
        int bottom = y;
        if (!group->items.empty())
            bottom = place.is_detail() ? place_detail_rows(place, y, metrics) : place_justified_rows(place, y);
        finish_header(place, header_top, bottom, metrics);
        if (!place.is_detail())
            measure_captions(place, items_changed, metrics);
        for (std::size_t k = 0; k < place.cells.size(); ++k) {
            animated_rect& glide = group->items[k]->place;
            glide.set(place.cells[k].bounds, m_inputs.animate);
            if (!m_inputs.animate)
                group->items[k]->fade.finish();
            else if (glide.rounded() != place.cells[k].bounds)
                m_gliding.push_back({m_groups.size(), k});
        }
        y = bottom + grid_margin;
        m_groups.push_back(std::move(place));
    }

    m_content_width = m_area.available();
    m_content_height = m_groups.empty() ? empty_content_height : m_groups.back().bounds.bottom + content_bottom_reserve;
    set_scroll(m_scroll_y);
}

int items_layout::place_header(group_place& place, int y, items_metrics_i& metrics)
{
    const int width = m_area.available() - grid_spacing;
    const bool picture = wants_picture_header(*place.group, width);
    const int text_width =
        width - (picture ? picture_header_width : icon_header_width) - header_right_reserve;
    place.header = header_flow::measure(place.group->elements, metrics, text_width);
    place.header_height =
        std::max(picture ? picture_header_height : icon_header_height, place.header.size.cy + 8);
    return y + grid_spacing + place.header_height;
}

int items_layout::place_detail_rows(group_place& place, int y, items_metrics_i& metrics)
{
    const int row_height = grid_spacing + metrics.font_height(0);
    const int left = m_area.left + grid_spacing, right = m_area.right - grid_spacing;
    const auto& items = place.group->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        item_cell& cell = place.cells[i];
        cell.bounds = {left, y, right, y + row_height};
        const pix::sizei thumb = thumbnail_size(*items[i]);
        cell.display_size = thumb.cx > 0 ? pix::sizei{mul_div(thumb.cx, row_height, thumb.cy), row_height} : pix::sizei{};
        y += row_height;
    }
    return y + grid_margin;
}

namespace {

// Narrows the widest cells of a row whose cells, some held at the minimum
// width, together take more than `room` pixels: each cell above the
// minimum gives up a share of the excess in proportion to what it has above
// it, so that the row ends at the grid's right edge. A row that cannot fit
// even at the minimum widths keeps them.
void keep_within(std::span<double> widths, double room)
{
    double total = 0, above = 0;
    for (const double w : widths) {
        total += w;
        above += w - min_cell_width;
    }
    const double excess = total - room;
    if (excess <= 0 || above <= 0)
        return;
    const double keep = std::max(0.0, 1.0 - excess / above);
    for (double& w : widths)
        w = min_cell_width + (w - min_cell_width) * keep;
}

// Whether a row whose items take `taken` pixels at the nominal height ends
// before an item `next` wide, `room` being what the row offers with it: it
// does when the item does not fit and the row, stretched without it, stays
// nearer its nominal height than squeezed with it.
bool ends_before(double taken, double next, double room)
{
    const double with = room / (taken + next);
    if (with >= 1)
        return false;
    const double without = (room + row_gap) / taken;
    return std::abs(std::log(without)) < std::abs(std::log(with));
}

// One item of a justified row being filled.
struct row_entry {
    double first = 0;  // fw: width at the nominal height
    pix::sizei thumb;
};

// The entry of an item whose thumbnail is `thumb` (empty: not known yet, the
// row's `default_width`): its width at the nominal height `nominal`, so that
// the pictures of a row scale to one height; a picture smaller than the
// nominal cell each way keeps its own size.
row_entry row_entry_of(pix::sizei thumb, int default_width, int nominal)
{
    row_entry e;
    e.thumb = thumb;
    e.first = default_width;
    if (thumb.cx > 0) {
        const bool small = thumb.cx < nominal && thumb.cy < nominal;
        const double at_nominal = small ? thumb.cx : static_cast<double>(thumb.cx) * nominal / thumb.cy;
        e.first = std::max<double>(min_cell_width, at_nominal);
    }
    return e;
}

// The height of a row of `row` at `widths`: the average of its pictures'
// heights at those widths (`nominal` for one without a thumbnail), kept
// between half and twice `nominal`.
int row_height_of(std::span<const row_entry> row, const std::array<double, max_row_items>& widths, int nominal)
{
    const int n = static_cast<int>(row.size());
    int height_sum = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const row_entry& e = row[i];
        const int w = static_cast<int>(std::lround(widths[i]));
        height_sum += e.thumb.cx > 0 ? mul_div(w, e.thumb.cy, e.thumb.cx) : nominal;
    }
    const int average = (height_sum + n / 2) / n;
    return average < nominal / 2 ? nominal / 2 : std::min(average, 2 * nominal);
}

// Places `cells`, one per entry of `row`, at `widths` from `row_start`, at
// `y` and `row_height` high. Edges are rounded from one running
// position: every gap is exactly `row_gap` and a full row ends exactly at
// the row's end.
void place_row(std::span<const row_entry> row, const std::array<double, max_row_items>& widths, double row_start,
               int y, int row_height, item_cell* cells)
{
    double cx = row_start;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const row_entry& e = row[i];
        item_cell& cell = cells[i];
        const double w = widths[i];
        cell.bounds = {static_cast<int>(std::lround(cx)), y, static_cast<int>(std::lround(cx + w)), y + row_height};
        const int cw = cell.bounds.width();
        cell.display_size = e.thumb.cx > 0 ? pix::sizei{cw, mul_div(e.thumb.cy, cw, e.thumb.cx)} : pix::sizei{};
        cx += w + row_gap;
    }
}

}  // namespace

// Justified rows: every row is filled to the grid's right edge by widening
// its cells in proportion to their widths at the nominal height, so that
// its pictures keep one height; the group's last row may only narrow.
// Rows keep `row_inset` from the group's box.
int items_layout::place_justified_rows(group_place& place, int y)
{
    const int sp = grid_spacing;
    const int L = m_area.left, R = m_area.right;
    const int rh = m_area.row_height, H0 = m_area.cell_height;
    const int columns = std::max(1, m_area.available() / (rh + 2 * sp));
    const int default_width = (R - 3 * sp - L) / columns;
    const double row_start = L + row_inset;
    const double row_end = R - row_inset;
    const auto& items = place.group->items;

    std::array<row_entry, max_row_items> row{};
    int bottom = y;
    std::size_t next = 0;
    while (next < items.size()) {
        // Admit items while they fit (the first always does).
        const std::size_t first = next;
        double x = row_start, first_sum = 0;
        int n = 0;
        while (next < items.size() && n < max_row_items) {
            const row_entry e = row_entry_of(thumbnail_size(*items[next]), default_width, H0);
            if (n >= 1 && ends_before(x - row_start, e.first, row_end - row_start - row_gap * n))
                break;
            x += e.first;
            first_sum += e.first;
            row[static_cast<std::size_t>(n++)] = e;
            ++next;
        }

        double slack = row_end - row_gap * (n - 1) - x;
        if (next == items.size())
            slack = std::min(slack, 0.0);
        std::array<double, max_row_items> widths{};
        for (int i = 0; i < n; ++i) {
            const row_entry& e = row[static_cast<std::size_t>(i)];
            const double share = first_sum > 0 ? e.first * slack / first_sum : 0;
            widths[static_cast<std::size_t>(i)] = std::max<double>(min_cell_width, e.first + share);
        }
        keep_within(std::span(widths.data(), static_cast<std::size_t>(n)), row_end - row_start - row_gap * (n - 1));
        const int row_height = row_height_of(std::span(row.data(), static_cast<std::size_t>(n)), widths, H0);
        // The group's box ends below the row by the frame's room, and never
        // less than a nominal cell below its top.
        bottom = std::max(y + rh + 2 * sp, y + row_height + row_inset);

        place_row(std::span(row.data(), static_cast<std::size_t>(n)), widths, row_start, y, row_height,
                  place.cells.data() + first);
        y += row_height + row_gap;
    }
    return bottom;
}

// Only cells that show their caption without the pointer over them are
// measured (no thumbnail, or a group that always shows captions), again
// when their width or their item changed; the hover item's caption is
// measured at its enlarged width by whoever enlarges it.
void items_layout::measure_captions(group_place& place, bool items_changed, items_metrics_i& metrics)
{
    const auto& items = place.group->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        item_cell& cell = place.cells[i];
        if (!place.group->other_group && has_thumbnail(*items[i])) {
            cell.caption_width = -1;
            continue;
        }
        const int width = cell.bounds.width();
        if (!items_changed && cell.caption_width == width)
            continue;
        cell.caption = measure_caption(*items[i], width, metrics);
        cell.caption_width = width;
    }
}

void items_layout::finish_header(group_place& place, int header_top, int bottom, items_metrics_i& metrics)
{
    place.bounds = {m_area.left, header_top, m_area.right, bottom};
    place.picture_header = wants_picture_header(*place.group, place.bounds.width());
    const int text_left_edge = place.bounds.left + (place.picture_header ? picture_header_width : icon_header_width);
    place.header_text = {text_left_edge, header_top, place.bounds.right - header_right_reserve,
                         header_top + place.header_height};
    place.header.offset(place.header_text.left, place.header_text.top);
    if (!place.is_detail())
        return;
    if (place.columns.dirty)
        measure_columns(place.columns, *place.group, metrics);
    place.columns.fit(place.bounds.width() - 5 * grid_spacing);
}

bool items_layout::set_scroll(int y)
{
    const int limit = std::max(0, m_content_height - m_inputs.view_height);
    const int clamped = std::clamp(y, 0, limit);
    if (clamped == m_scroll_y)
        return false;
    m_scroll_y = clamped;
    return true;
}

int items_layout::scroll_to_show(const pix::recti& cell) const
{
    if (cell.top < m_scroll_y)
        return cell.top;
    if (cell.bottom > m_scroll_y + m_inputs.view_height)
        return cell.bottom - m_inputs.view_height;
    return m_scroll_y;
}

const group_place* items_layout::group_at(pix::pointd point) const
{
    for (const group_place& place : m_groups) {
        const pix::recti& b = place.bounds;
        if (point.x >= b.left && point.x <= b.right && point.y >= b.top && point.y <= place.header_text.bottom)
            return &place;
    }
    return nullptr;
}

namespace {

// The record of `item`'s group in `groups` (const or not), `cell` set to
// the item's cell; null when the item is not laid out.
template <class Place, class Cell>
Place* find_place(std::span<Place> groups, const drawable_item& item, Cell*& cell)
{
    cell = nullptr;
    const auto group = item.group.lock();
    for (Place& place : groups) {
        if (group && place.group != group)
            continue;
        const auto& items = place.group->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].get() == &item) {
                cell = &place.cells[i];
                return &place;
            }
        }
    }
    return nullptr;
}

}  // namespace

const item_cell* items_layout::cell_of(const drawable_item& item) const
{
    const item_cell* cell = nullptr;
    find_place(std::span<const group_place>(m_groups), item, cell);
    return cell;
}

group_place* items_layout::place_of(const drawable_item& item, item_cell*& cell)
{
    return find_place(std::span<group_place>(m_groups), item, cell);
}

}  // namespace te
