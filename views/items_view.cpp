#include "views/items_view.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "foundation/arithmetic.h"
#include "foundation/date.h"
#include "metadata/property_format.h"
#include "render/canvas.h"
#include "render/texture.h"
#include "ui/control_base.h"
#include "views/grid_metrics.h"
#include "views/items_source.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace te {
namespace {

constexpr int title_alignment = 2;   // one line, centred
constexpr int value_alignment = 3;   // one line, right-aligned
constexpr int name_alignment = 1;    // one line, left
constexpr int detail_row_min_width = 101;
constexpr ui::colorref white = 0xFFFFFF;

recti shifted(const recti& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The item's extension after its last '.', lower case; empty without one.
std::string lower_extension(const drawable_item& item)
{
    const std::string_view name = item.name.c_str();
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool shows_sort_line(sort_order order)
{
    return order == sort_order::size || order == sort_order::date_created || order == sort_order::date_modified;
}

// The sort line's text: the size, or the date created or modified in the
// user's short form (empty for a date that is not plausible).
std::string sort_line_text(const item_info& info, sort_order order)
{
    if (order == sort_order::size) {
        char text[64];
        return prop::format_size(info.size, text, sizeof text, /*approximate=*/false);
    }
    const date_t date = order == sort_order::date_created ? info.created : date_t(info.modified);
    return date.to_date_text(/*short_form=*/true);
}

}  // namespace

struct items_view::paint {
    explicit paint(render::canvas& target) : canvas(target) {}

    render::canvas& canvas;
    recti visible;  // V: content coordinates
    recti near;     // N: V extended by its height above and below
    int sx = 0, sy = 0;
    int items_fade = 255;
    int hover_fade = 255;
    sort_order order = sort_order::standard;
    std::shared_ptr<drawable_item> focused;
    int textures_left = textures_per_frame;
    bool visibility_changed = false;
    bool textures_pending = false;

    render::color text(int opacity) const { return theme_colour(grid_colour::text, opacity); }
};

items_view::items_view(view_host_i& host, items_source_i& source, grid_metrics_i& metrics,
                       thumbnail_requests_i& thumbnails)
    : view_base(host), m_source(source), m_metrics(metrics), m_thumbnails(thumbnails),
      m_searching(host, "Searching...")
{
}

items_view::~items_view() = default;

void items_view::activate(const recti& view_rect)
{
    m_width = view_rect.width();
    m_height = view_rect.height();
    m_pointer.reset();
    set_hover(nullptr);
    layout_all();
}

void items_view::deactivate()
{
    release_offscreen_textures();
}

void items_view::refresh()
{
    layout_all();
}

void items_view::layout(const ui::measure_context&)
{
    layout_all();
}

void items_view::on_resize(const ui::measure_context&, ui::window_pos&, const recti& view_rect)
{
    resize(view_rect.width(), view_rect.height());
}

void items_view::on_timer()
{
    if (any_group_touched())
        thumbnails_changed();
    if (m_indexing) {
        const bool visible = m_indexing->is_visible();
        const bool changed = visible && m_indexing->tick();
        if (changed || visible != m_bar_visible) {
            layout_overlays();
            invalidate();
        }
    }
    release_offscreen_textures();
}

void items_view::add_indexing_bar(const job_counters& jobs, indexing_progress& progress)
{
    m_indexing = std::make_unique<indexing_control>(host(), jobs, progress);
    layout_overlays();
}

void items_view::click_panels(pointi p)
{
    if (m_indexing && m_bar_shown)
        m_indexing->click(p);
}

void items_view::layout_all()
{
    layout_overlays();
    layout_groups();
}

void items_view::layout_overlays()
{
    if (!m_indexing)
        return;
    const side_bar_room room = side_bar_room::of({0, 0, splitter_position(m_settings.item_splitter, m_width), m_height});
    m_bar_visible = m_indexing->is_visible();
    m_bar_shown = m_bar_visible && room.large;
    const ui::measure_context context;
    const int bar_height = m_indexing->measure(context, {room.inner.width(), room.inner.height()}).cy;
    host().aim_fade(view_fade::panel, m_bar_shown ? 255 : 0);
    m_indexing->layout(context, {room.inner.left, room.inner.top, room.inner.right, room.inner.top + bar_height});
}

bool items_view::in_scroll_area(pointi p)
{
    return p.x > m_layout.area().split && m_layout.needs_scroll();
}

void items_view::set_settings(const items_view_settings& settings)
{
    m_settings = settings;
    layout_all();
}

void items_view::resize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    layout_all();
}

void items_view::items_changed(bool reset_scroll)
{
    m_hover.reset();
    m_hovered_group.reset();
    m_hovered_element = {};
    m_layout.clear();
    if (reset_scroll) {
        m_layout.set_scroll(0);
        // Another list: the item the media display still shows keeps the
        // focus when nothing else has it.
        if (!m_actions->focused_item()) {
            if (auto shown = m_actions->displayed_item())
                m_actions->select(shown, /*toggle=*/false, /*extend=*/false);
        }
    }
    m_focus_visible = true;
    layout_all();
}

void items_view::thumbnails_changed()
{
    layout_groups();
}

bool items_view::any_group_touched() const
{
    const auto groups = m_source.groups();
    return std::any_of(groups.begin(), groups.end(),
                       [](const std::shared_ptr<item_break>& group) { return group && group->needs_layout.load() != 0; });
}

void items_view::layout_groups()
{
    items_layout::inputs in;
    in.view_width = m_width;
    in.view_height = m_height;
    in.items_scale = m_settings.items_scale;
    in.item_splitter = m_settings.item_splitter;
    in.animate = render::animations_enabled;
    m_layout.layout(m_source.groups(), in, m_metrics);
    if (m_focus_visible) {
        if (const auto focused = m_source.focused_item()) {
            if (const item_cell* cell = m_layout.cell_of(*focused))
                m_layout.set_scroll(m_layout.scroll_to_show(cell->bounds));
        }
    }
    update_hover_rect();
    const ui::measure_context context;
    const int left = m_layout.area().left, right = m_layout.area().right;
    const sizei bar = m_searching.measure(context, {m_layout.content_width(), m_height});
    m_searching.layout(context, {left, 0, right, bar.cy});
    invalidate();
}

bool items_view::scroll_to(int y)
{
    if (!m_layout.set_scroll(y))
        return false;
    if (m_pointer)
        update_hover(*m_pointer);  // the content moved under the pointer
    update_hover_rect();
    invalidate();
    return true;
}

void items_view::set_hover(std::shared_ptr<drawable_item> item)
{
    if (m_hover && m_hover != item) {
        // The item leaves the hover: back to its cell.
        if (const item_cell* cell = m_layout.cell_of(*m_hover))
            m_hover->place.set(cell->bounds, render::animations_enabled);
    }
    m_hover = std::move(item);
    update_hover_rect();
    invalidate();
}

void items_view::set_hovered_group(std::shared_ptr<item_break> group)
{
    m_hovered_group = std::move(group);
    invalidate();
}

void items_view::scroll_into_view(const drawable_item& item)
{
    scroll_to(m_layout.scroll_to_show(item.place.rounded()));
}

void items_view::set_pointer_marks(bool over_strip, bool strip_dragging, bool over_splitter, bool splitter_captured)
{
    m_over_strip = over_strip;
    m_strip_dragging = strip_dragging;
    m_over_splitter = over_splitter;
    m_splitter_captured = splitter_captured;
    invalidate();
}

void items_view::update_hover_rect()
{
    m_hover_rect = {};
    if (!m_hover)
        return;
    item_cell* cell = nullptr;
    const group_place* place = place_of(*m_hover, cell);
    if (!cell)
        return;
    item_info info;
    m_hover->display_info(info);
    enlarge_input in;
    in.bounds = cell->bounds;
    const int sy = m_layout.scroll_y();
    in.visible = {0, sy, m_width, sy + m_height};
    in.detail_row = place && place->is_detail();
    in.thumbnail = thumbnail_size(*m_hover);
    in.row_height = m_layout.area().row_height;
    in.font_height = m_metrics.font_height(0);
    in.has_detail_text = info.details[0] != 0;
    in.order = m_source.order();
    in.rating = info.rating;
    m_hover_rect = enlarged_rect(in);
    m_hover->place.set(m_hover_rect, render::animations_enabled);
    const int w = m_hover_rect.width();
    cell->display_size = in.thumbnail.cx > 0 ? sizei{w, mul_div(in.thumbnail.cy, w, in.thumbnail.cx)} : sizei{};
}

group_place* items_view::place_of(const drawable_item& item, item_cell*& cell)
{
    cell = nullptr;
    const auto group = item.group.lock();
    for (group_place& place : m_layout.groups()) {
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

void items_view::render(render::canvas& canvas, view_tool*)
{
    resize(canvas.width(), canvas.height());
    const int sy = m_layout.scroll_y();
    paint p{canvas};
    p.visible = {0, sy, m_width, sy + m_height};
    p.near = {0, sy - m_height, m_width, sy + 2 * m_height};
    p.sy = sy;
    p.items_fade = host().fade(view_fade::items);
    p.hover_fade = host().fade(view_fade::hover);
    p.order = m_source.order();
    p.focused = m_source.focused_item();

    draw_groups(p);
    if (m_indexing) {
        m_indexing->draw(canvas, canvas_colour(ui::theme_color(grid_colour::yellow), 255),
                         std::min(host().fade(view_fade::panel), p.items_fade));
    }
    if (m_searching.is_visible())
        m_searching.draw(canvas);
    m_focus_visible = false;
    if (p.focused) {
        item_cell* cell = nullptr;
        place_of(*p.focused, cell);
        const recti drawn = p.focused->place.rounded();
        m_focus_visible = cell && overlaps(drawn, p.visible);
        if (m_focus_visible && p.focused != m_hover)
            draw_marked_item(p, p.focused, {.focused = true});
    }
    if (m_source.has_items()) {
        std::vector<int> bottoms;
        bottoms.reserve(m_layout.groups().size());
        for (const group_place& place : m_layout.groups())
            bottoms.push_back(place.bounds.bottom);
        draw_scroll_strip(canvas, {m_width, m_height}, m_layout.content_height(), sy, bottoms,
                          {m_over_strip, m_strip_dragging, p.hover_fade});
    }
    if (m_hover && overlaps(m_hover->place.rounded(), p.visible))
        draw_marked_item(p, m_hover, {.hover = true, .focused = m_hover == p.focused});
    draw_splitter(canvas, m_layout.area().split, m_height, m_over_splitter, m_splitter_captured, p.hover_fade);

    m_visible = p.visible;
    if (p.visibility_changed)
        request_thumbnails(p);
    if (p.textures_pending)
        invalidate();
}

void items_view::draw_marked_item(paint& p, const std::shared_ptr<drawable_item>& item, const item_marks& marks)
{
    item_cell* cell = nullptr;
    const group_place* place = place_of(*item, cell);
    if (!cell)
        return;
    item_marks m = marks;
    m.selected = item->selected;
    m.view_focused = has_focus();
    draw_item(p, place, *cell, *item, m);
}

void items_view::request_thumbnails(paint&)
{
    m_thumbnails.request(m_visible_items, m_near_items);
}

void items_view::draw_groups(paint& p)
{
    m_visible_items.clear();
    m_near_items.clear();
    if (!m_source.has_items()) {
        const int left = std::min(m_layout.area().split, m_width - narrowest_grid);
        p.canvas.draw_text(m_source.empty_text(), {left, 0, m_width - 4, m_height}, 1, title_alignment,
                           p.text(p.items_fade));
        return;
    }
    for (group_place& place : m_layout.groups()) {
        // Items of groups near the view are classified too, so that their
        // thumbnails are asked for before they scroll in.
        if (!overlaps(place.bounds, p.near))
            continue;
        if (overlaps(place.bounds, p.visible))
            draw_header(p, place);
        const auto& items = place.group->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            item_cell& cell = place.cells[i];
            const recti drawn = items[i]->place.rounded();
            const std::uint8_t visibility = overlaps(drawn, p.visible) ? 1 : overlaps(drawn, p.near) ? 2 : 0;
            if (visibility != cell.visibility) {
                cell.visibility = visibility;
                p.visibility_changed = true;
            }
            if (visibility == 2)
                m_near_items.push_back(items[i]);
            if (visibility != 1)
                continue;
            m_visible_items.push_back(items[i]);
            if (items[i] == p.focused || items[i] == m_hover)
                continue;  // drawn on top afterwards
            draw_item(p, &place, cell, *items[i], {.selected = items[i]->selected, .view_focused = has_focus()});
        }
    }
}

void items_view::draw_header(paint& p, group_place& place)
{
    const int a = p.items_fade;
    const recti r = shifted(place.bounds, -p.sx, -p.sy);
    const recti text = shifted(place.header_text, -p.sx, -p.sy);
    fill_shaded(p.canvas, r, ui::theme_color(grid_colour::grey), mul_div(a, 3, 4));
    if (place.picture_header)
        draw_header_picture(p, place, {r.left + 4, r.top + 4, r.left + 146, text.bottom});
    if (place.group == m_hovered_group) {
        // The clickable element under the pointer, else the band that
        // selects the group's items.
        recti lit;
        if (!m_hovered_element.is_empty())
            lit = shifted(m_hovered_element, -p.sx, -p.sy);
        else if (!place.group->items.empty())
            lit = {r.left, r.top, r.right, text.bottom + 4};
        if (!lit.is_empty())
            fill_shaded(p.canvas, lit, ui::theme_color(grid_colour::light_grey), std::min(p.hover_fade, a) / 2);
    }
    if (!place.picture_header) {
        p.canvas.draw_icon(place.group->icon, r.left + 10, (r.top + text.bottom + 4 - 32) / 2, /*small=*/false,
                           p.text(a));
    }
    const auto& elements = place.group->elements.elements();
    for (std::size_t i = 0; i < elements.size() && i < place.header.bounds.size(); ++i) {
        const ui_element& element = elements[i];
        const recti b = grow(shifted(place.header.bounds[i], -p.sx, -p.sy), -header_flow::padding);
        if (element.kind == ui_element::type::icon) {
            p.canvas.draw_icon(element.icon, b.left, b.top, element.small, p.text(a));
            continue;
        }
        const render::color colour = element.colour != 0 ? canvas_colour(element.colour, a) : p.text(a);
        p.canvas.draw_text(element.text, b, element.font_kind, element.alignment, colour);
    }
}

// The header shows the picture of the hover item, else of the focused
// item, when it belongs to the group, else of the group's first item with
// one; its texture is kept until the item or the size changes.
void items_view::draw_header_picture(paint& p, group_place& place, const recti& box)
{
    const auto shows = [&](const std::shared_ptr<drawable_item>& item) {
        return item && has_thumbnail(*item) && item->group.lock() == place.group;
    };
    std::shared_ptr<drawable_item> picture = shows(m_hover) ? m_hover : shows(p.focused) ? p.focused : nullptr;
    for (std::size_t i = 0; !picture && i < place.group->items.size(); ++i)
        if (has_thumbnail(*place.group->items[i]))
            picture = place.group->items[i];
    if (!picture)
        return;
    const recti fitted = recti::center_fit(thumbnail_size(*picture), box, /*keep_small=*/false);
    const sizei size{fitted.width(), fitted.height()};
    auto& texture = place.group->textures[0];
    if (!texture || place.header_picture_item.lock() != picture || place.header_picture_size != size) {
        if (p.textures_left <= 0) {
            p.textures_pending = true;
            return;
        }
        --p.textures_left;
        render::texture made = p.canvas.create_texture(picture->thumbnail, size);
        texture = made.is_empty() ? nullptr : std::make_shared<render::texture>(std::move(made));
        place.header_picture_item = picture;
        place.header_picture_size = size;
    }
    if (!texture)
        return;
    const int alpha = std::min(p.items_fade, picture->thumbnail_fade.current);
    p.canvas.draw_texture(*texture, fitted, {0, 0, texture->width(), texture->height()}, canvas_colour(white, alpha));
}

void items_view::draw_item(paint& p, const group_place* place, item_cell& cell, drawable_item& item,
                           const item_marks& marks)
{
    const recti r = shifted(item.place.rounded(), -p.sx, -p.sy);
    const int opacity = std::min(item.fade.current, p.items_fade);
    item_info info;
    item.display_info(info);
    if (place && place->is_detail()) {
        draw_item_background(p.canvas, /*detail_row=*/true, marks, opacity, r);
        draw_detail_row(p, place, cell, item, r, info, opacity);
    } else {
        draw_thumbnail_cell(p, place, cell, item, r, info, marks, opacity);
    }
    draw_flag_marker(p.canvas, info.flag, r.left - 2, r.top - 2, opacity);
}

void items_view::draw_detail_row(paint& p, const group_place* place, item_cell& cell, drawable_item& item,
                                 const recti& r, const item_info& info, int opacity)
{
    if (r.width() < detail_row_min_width)
        return;
    const detail_columns columns = place ? place->columns : detail_columns{};
    const auto& w = columns.widths;
    const int top = r.top + 2, bottom = r.bottom - 2;
    const render::color ink = p.text(opacity);
    int x = r.left + 6;
    // Each shown column takes its width and 4 pixels after it.
    const auto next_column = [&](detail_columns::column c) {
        const recti col{x, top, x + w[c], bottom};
        x += w[c] + 4;
        return col;
    };

    if (w[detail_columns::icon] > 0) {
        const recti col = next_column(detail_columns::icon);
        const bool picture_header = place && place->picture_header;
        if (has_thumbnail(item) && (!picture_header || item.kind == file_kind::video))
            draw_fitted_thumbnail(p, cell, item, col, 0, opacity);
        else
            p.canvas.draw_icon(info.icon, col.left + (col.width() - 16) / 2, col.top + (col.height() - 16) / 2,
                               /*small=*/true, ink);
    }
    for (const auto c : {detail_columns::disk, detail_columns::track}) {
        if (w[c] <= 0)
            continue;
        const recti col = next_column(c);
        const std::int32_t value = (c == detail_columns::disk ? info.disk : info.track) & 0xFFFF;
        if (value != 0)
            p.canvas.draw_text(std::to_string(value), col, 0, value_alignment, ink);
    }
    if (w[detail_columns::name] > 0) {
        recti name = draw_count_badges_right(p.canvas, info.duplicates, info.sidecars,
                                             next_column(detail_columns::name), opacity, m_settings.markers);
        if (info.origin != 0) {
            p.canvas.draw_icon(grid_icon::cloud, name.right - 16, name.top + (name.height() - 16) / 2, true, ink);
            name.right -= 20;
        }
        p.canvas.draw_text(info.title, name, 0, name_alignment, ink);
    }
    // A value column, its cell first tinted by where the value lies in the
    // group's range when "HighlightLargeItems" is on.
    const auto value_column = [&](detail_columns::column c, std::int32_t value, const detail_columns::range& range,
                                  const std::string& text) {
        if (w[c] <= 0)
            return;
        const recti col = next_column(c);
        if (text.empty())
            return;
        if (m_settings.markers.highlight_large && range.spread()) {
            const int strength = mul_div(value - range.low, 160, range.high - range.low);
            fill_shaded(p.canvas, grow(col, 2), ui::theme_color(grid_colour::yellow), std::min(strength, opacity));
        }
        p.canvas.draw_text(text, col, 0, value_alignment, ink);
    };
    char buffer[64];
    value_column(detail_columns::count, info.count, columns.counts,
                 info.count > 0 ? std::to_string(info.count) + " items" : std::string());
    if (w[detail_columns::detail] > 0) {
        const recti col = next_column(detail_columns::detail);
        if (info.details[0] != 0)
            p.canvas.draw_text(info.details, col, 0, value_alignment, ink);
    }
    value_column(detail_columns::duration, info.duration, columns.durations,
                 info.duration > 0 ? prop::format_duration(info.duration, buffer, sizeof buffer, false) : "");
    value_column(detail_columns::size, static_cast<std::int32_t>(info.size >> 10), columns.sizes,
                 info.size != 0 ? prop::format_size(info.size, buffer, sizeof buffer, false) : "");
}

void items_view::draw_thumbnail_cell(paint& p, const group_place* place, item_cell& cell, drawable_item& item,
                                     const recti& r, const item_info& info, const item_marks& marks, int opacity)
{
    draw_item_background(p.canvas, /*detail_row=*/false, marks, opacity, r);
    const bool thumb = has_thumbnail(item);
    const bool show_texts = marks.hover || !thumb || (place && place->group->other_group);
    const bool show_rating = show_texts && p.order != sort_order::rating && info.rating > 0;
    const bool show_detail = marks.hover && info.details[0] != 0;
    const bool sort_line = show_texts && shows_sort_line(p.order);
    const int title_font = info.is_folder != 0 ? 1 : 0;
    const sizei box{r.width(), 0};

    const int title_height = show_texts ? p.canvas.measure_text(info.title, box, title_font, title_alignment).cy : 0;
    const int detail_height = show_detail ? p.canvas.measure_text(info.details, box, 0, title_alignment).cy : 0;
    const int sort_height = sort_line ? m_metrics.font_height(0) : 0;
    const int text_height = title_height + detail_height + sort_height + (show_rating ? 20 : 0);

    const recti inner = grow(r, -2);
    recti picture = inner;
    if (inner.height() > text_height)
        picture.bottom -= text_height;

    const render::color ink = p.text(opacity);
    if (thumb) {
        const bool framed = marks.selected && !marks.hover && !marks.focused && !marks.drop_target;
        draw_fitted_thumbnail(p, cell, item, framed ? grow(r, -6) : r, text_height, opacity);
    } else if (const std::string ext = lower_extension(item); !ext.empty()) {
        p.canvas.draw_text(ext, picture, 1, title_alignment, ink);
    } else {
        p.canvas.draw_icon(info.icon, picture.left + (picture.width() - 32) / 2,
                           picture.top + (picture.height() - 32) / 2, /*small=*/false, ink);
    }
    if (!show_texts)
        return;

    const ui::colorref item_colour = ui::theme_color(item.selected ? grid_colour::accent : grid_colour::grey);
    int y = inner.bottom - text_height - 2;
    fill_shaded(p.canvas, {r.left, y, r.right, r.bottom}, item_colour, mul_div(opacity, 8, 10));
    const auto line = [&](int height) {
        const recti l{r.left + 2, y, r.right - 2, y + height};
        y += height;
        return l;
    };
    recti title = draw_count_badges_right(p.canvas, info.duplicates, info.sidecars, line(title_height), opacity,
                                          m_settings.markers);
    if (info.origin != 0) {
        p.canvas.draw_icon(grid_icon::cloud, title.left, title.top, /*small=*/true, ink);
        title.left += 20;
    }
    p.canvas.draw_text(info.title, title, title_font, title_alignment, ink);
    if (show_detail)
        p.canvas.draw_text(info.details, line(detail_height), 0, title_alignment, ink);
    if (sort_line)
        p.canvas.draw_text(sort_line_text(info, p.order), line(sort_height), 0, title_alignment, ink);
    if (show_rating) {
        const int left = r.left + (r.width() - 16 * info.rating) / 2;
        for (int i = 0; i < info.rating; ++i)
            p.canvas.draw_icon(grid_icon::star, left + 16 * i, y + 2, /*small=*/true, ink);
    }
}

// Draws the item's texture fitted into `box`, making the texture at the
// cell's display size first when it is missing or was made at another
// size, within the frame's budget; past the budget, or when the picture
// does not decode, a placeholder takes its place.
void items_view::draw_fitted_thumbnail(paint& p, item_cell& cell, drawable_item& item, const recti& box,
                                       int text_height, int opacity)
{
    const sizei thumb = thumbnail_size(item);
    const recti fitted = fit_picture(thumb, box, text_height);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return;
    if (cell.display_size == sizei{})
        cell.display_size = {fitted.width(), mul_div(thumb.cy, fitted.width(), thumb.cx)};
    auto& texture = item.textures[0];
    const bool made_at_size = cell.texture_size_for == cell.display_size;
    if (!made_at_size) {
        texture.reset();
        if (p.textures_left > 0) {
            --p.textures_left;
            render::texture made = p.canvas.create_texture(item.thumbnail, cell.display_size);
            if (!made.is_empty())
                texture = std::make_shared<render::texture>(std::move(made));
            cell.texture_size_for = cell.display_size;  // a picture that does not decode is not tried again
        } else {
            p.textures_pending = true;
        }
    }
    const int alpha = std::min(opacity, item.thumbnail_fade.current);
    if (!texture || texture->is_empty()) {
        fill_shaded(p.canvas, fitted, ui::theme_color(grid_colour::grey), alpha / 2);
        return;
    }
    const recti source = texture_source({texture->width(), texture->height()}, {fitted.width(), fitted.height()});
    p.canvas.draw_texture(*texture, fitted, source, canvas_colour(white, alpha));
}

void items_view::release_offscreen_textures()
{
    for (group_place& place : m_layout.groups()) {
        const auto& items = place.group->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            item_cell& cell = place.cells[i];
            if (overlaps(items[i]->place.rounded(), m_visible) || !items[i]->textures[0])
                continue;
            items[i]->textures[0].reset();
            cell.texture_size_for = {};
        }
    }
}

}  // namespace te
