// ui/ui_elements.cpp: owner-drawn elements, their flow layout and their
// pointer handling.
#include "ui/ui_elements.h"

#include "foundation/arithmetic.h"
#include "render/paint_helpers.h"
#include "render/text_layout.h"

#include <algorithm>

namespace ui {

// Holds a list of owner-drawn elements, flows them into lines or two columns, and finds the ones
// under the pointer. Each element pairs flags, bounds and an optional click action with a view
// that measures and draws it. ui_element_layout::layout first runs measure, which leaves one
// record for each entry, then turns the records into bounds, aligning each line as it ends.
// Hovering and clicking test those bounds, so a layout has to come first and has to be repeated
// when entries change. mosaic_cells stands apart and simply splits a rectangle into tiles.
pix::recti intersect(const pix::recti& a, const pix::recti& b)
{
    if (a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom)
        return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return {};
}

// All four edges count as inside, so two elements sharing an edge both match there; click then
// takes the first in the list.
bool contains_inclusive(const pix::recti& r, QPoint point)
{
    return point.x() >= r.left && point.x() <= r.right && point.y() >= r.top && point.y() <= r.bottom;
}

void ui_element_view::draw_gdi(const ui_element&, draw_context&, QPoint) {}

pix::sizei ui_element_view::measure(const ui_element&, const measure_context&, int, int)
{
    return {};
}

// Only an element with a click action reacts. The area returned is 2 pixels larger on each side
// than the bounds: 10 to 50 becomes 8 to 52.
std::optional<pix::recti> ui_element_view::hover(const ui_element& element, QPoint point)
{
    if (!element.on_click || !contains_inclusive(element.bounds, point))
        return std::nullopt;
    const pix::recti& b = element.bounds;
    return pix::recti{b.left - 2, b.top - 2, b.right + 2, b.bottom + 2};
}

ui_element_text_view::ui_element_text_view(std::string text, int kind, int alignment, colorref colour)
    : m_text(std::move(text)), m_kind(kind), m_alignment(alignment), m_colour(colour)
{
}

void ui_element_text_view::draw_gdi(const ui_element& element, draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(element.bounds, -offset);
    // Colour 0 stands for the theme's text colour, looked up at each draw, so black cannot be
    // asked for with 0.
    context.draw_text(m_text, r, m_kind, m_alignment, m_colour ? m_colour : theme_color(7));
}

pix::sizei ui_element_text_view::measure(const ui_element&, const measure_context&, int width, int)
{
    return m_text.empty() ? pix::sizei{} : measure_text(m_text, m_kind, m_alignment, width);
}

void ui_element_icon_view::draw_gdi(const ui_element& element, draw_context& context, QPoint offset)
{
    draw_icon(context.painter(), m_icon, element.bounds.left + offset.x(), element.bounds.top + offset.y(), m_small,
              /*dimmed=*/false, /*silhouette=*/true);
}

pix::sizei ui_element_icon_view::measure(const ui_element&, const measure_context&, int, int)
{
    return m_small ? pix::sizei{16, 16} : pix::sizei{32, 32};
}

// The reference returned points into the entry vector and may dangle after the next add; finish
// setting up one element before adding another.
ui_element& ui_elements::add(std::shared_ptr<ui_element_view> view, int flags)
{
    ui_element entry;
    entry.flags = flags;
    entry.view = std::move(view);
    entries.push_back(std::move(entry));
    return entries.back();
}

ui_element& ui_elements::add_text(std::string text, int kind, int alignment, int flags, colorref colour)
{
    return add(std::make_shared<ui_element_text_view>(std::move(text), kind, alignment, colour), flags);
}

ui_element& ui_elements::add_icon(int icon, bool small, int flags)
{
    return add(std::make_shared<ui_element_icon_view>(icon, small), flags);
}

ui_element& ui_elements::add_name_value(std::string name, std::string value)
{
    const colorref base = theme_color(7);
    const bool bright = (base & 0xFF) > 128 || ((base >> 8) & 0xFF) > 128 || ((base >> 16) & 0xFF) > 128;
    // The sum below is cut to 8 bits, so adding 186 to a channel amounts to taking 70 off: 200 +
    // 186 = 386 becomes 130. For a dark colour 70 is added, and 0 becomes 70. The name thus moves
    // towards the middle greys. The result is stored in the name's view and does not follow a
    // later change of theme.
    const int step = bright ? 186 : 70;
    colorref dim = base & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        dim |= static_cast<colorref>((((base >> shift) & 0xFF) + step) & 0xFF) << shift;
    add_text(std::move(name), 0, align_wrap, label, dim);
    return add_text(std::move(value), 0, align_wrap, 0);
}

std::optional<pix::recti> ui_elements::hover(QPoint point)
{
    std::optional<pix::recti> dirty;
    for (const ui_element& entry : entries) {
        if (!entry.view)
            continue;
        if (auto area = entry.view->hover(entry, point))
            dirty = area;
    }
    if (dirty && dirty->left < dirty->right && dirty->top < dirty->bottom)
        dirty = intersect(*dirty, bounds);
    return dirty;
}

bool ui_elements::can_click(QPoint point) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ui_element& e) { return e.on_click && contains_inclusive(e.bounds, point); });
}

bool ui_elements::click(QPoint point)
{
    (void)hover(point);
    // The first matching entry takes the click and the search ends. Nothing of the list is read
    // after the action has run, since entry may be gone by then.
    for (const ui_element& entry : entries) {
        if (entry.on_click && contains_inclusive(entry.bounds, point)) {
            const auto action = entry.on_click;  // the action may rebuild the list
            action();
            return true;
        }
    }
    return false;
}

namespace {

// Where measure's flow of entries stands.
struct layout_flow {
    // x and y are the next free position, line_h the height of the current line and on_line its
    // number of entries. x0 is the left edge of the current column. row_top and left_bottom
    // remember where the left cell began and ended, so the right cell can start level with it and
    // the next row can clear both.
    int x = 0, y = 0, line_h = 0, on_line = 0, x0 = 0, max_x = 0, max_y = 0, row_top = 0, left_bottom = 0;
    bool prev_break = false, keep = false, in_columns = false, in_left = false, indent = false;
};

// Moves `s` into the place of an entry with the flags `f`: a full-width
// entry leaves the columns; in two-column mode a column cell opens the left
// cell or, after one, the right cell beside it. True when that ends the
// line of the entry before (the left cell's last).
bool enter_cell(layout_flow& s, int f, bool two_columns, int width)
{
    if (f & full_width) {
        s.in_left = s.in_columns = s.indent = false;
        s.x0 = 0;
    } else if (f & column_cell) {
        s.indent = true;
    }
    // In a single column a cell has no effect here beyond the indent set above.
    if (!two_columns || !(f & column_cell))
        return false;
    s.in_columns = true;
    if (!s.in_left) {
        s.in_left = true;
        s.x0 = 0;
        return false;
    }
    s.in_left = false;
    s.left_bottom = s.y + s.line_h;
    s.max_y = std::max(s.max_y, s.left_bottom);
    // With width 600 the right column starts at x0 = 316 and its first entry at 324. As measure
    // allows 600 / 2 - 16 = 284 for a column, it ends exactly at 600.
    s.x0 = width / 2 + 16;
    s.x = width / 2 + 24;
    s.y = s.row_top;
    s.line_h = 0;
    // An empty line keeps measure from starting another one for this entry, which would push the
    // right cell below the left. It also means measure has to mark the line before as ended from
    // the return value.
    s.on_line = 0;
    return true;
}

// Starts a new line in `s` for an entry with the flags `f`: indented in a
// cell, below the left cell's bottom when it leaves or opens a row of cells.
void start_line(layout_flow& s, int f, bool two_columns)
{
    // The entry that opens a cell is indented by 8 and later lines under it by 24.
    s.x = s.x0 + (s.indent ? ((f & column_cell) ? 8 : 24) : 0);
    if (two_columns && ((f & full_width) || ((f & column_cell) && s.in_left))) {
        // Takes the lower of the two cells: with the left one ending at 90 and the right one at
        // 60, the next row starts at 90.
        s.y = std::max(s.left_bottom, s.y + s.line_h);
        s.left_bottom = 0;
    } else {
        s.y += s.line_h;
    }
    s.on_line = 0;
    s.line_h = 0;
}

}  // namespace

// Places entries relative to (0, 0) and returns the extent used. Only m_records is written, not
// the elements' bounds, so it can be called just to ask for a size. Views of labels are measured
// twice, once for the common label width and once in the flow.
pix::sizei ui_element_layout::measure(ui_elements& elements, const measure_context& context, int width, int max_side,
                                 bool two_columns)
{
    auto& entries = elements.entries;
    m_records.assign(entries.size(), record{});
    if (entries.empty())
        return {};
    const int side = max_side ? max_side : width;
    int label_w = 0;
    for (const ui_element& e : entries)
        if ((e.flags & label) && e.view)
            label_w = std::max(label_w, e.view->measure(e, context, width, side).cx);

    layout_flow s;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ui_element& e = entries[i];
        const int p = e.padding;
        const int f = e.flags;
        const bool force = s.prev_break || (f & full_width);
        if (enter_cell(s, f, two_columns, width) && i > 0)
            m_records[i - 1].ends_line = true;
        const int avail = s.in_columns ? width / 2 - 16 : width;
        // An entry kept on the line of the one before gets only the width left over there; another
        // one is measured against the full column, as it can still move to a new line.
        const pix::sizei size =
            e.view ? e.view->measure(e, context, avail - 2 * p - (s.keep ? s.x - s.x0 : 0), side) : pix::sizei{};
        record& rec = m_records[i];
        rec.width = size.cx;
        rec.height = size.cy;
        // keep overrules every other reason for a break, including break_after on the entry
        // before. The first entry on a line never breaks, so an overwide one does not leave an
        // empty line.
        const bool starts = s.on_line > 0 && !s.keep &&
                            ((f & column_cell) || force || s.x - s.x0 + size.cx + 2 * p > avail || (f & (label | new_line)));
        if (starts) {
            start_line(s, f, two_columns);
            // Lines up the right edges of labels: with the widest at 80, a label 50 wide moves
            // right by 30.
            if (f & label)
                s.x += label_w - size.cx;
            m_records[i - 1].ends_line = true;
        }
        if (two_columns && (f & column_cell) && s.in_left)
            s.row_top = s.y;
        s.line_h = std::max(s.line_h, size.cy + 2 * p);
        rec.starts_line = s.on_line == 0;
        rec.x = s.x + p;
        rec.y = s.y + p;
        s.x += size.cx + 2 * p;
        s.max_x = std::max(s.max_x, s.x);
        s.max_y = std::max(s.max_y, s.y);
        ++s.on_line;
        s.prev_break = f & break_after;
        // Whatever follows the opening entry of a cell stays on its line, as after keep_next.
        s.keep = (f & keep_next) || (f & column_cell);
    }
    // layout aligns a line only on reaching its end mark, so the last line needs one as well.
    m_records.back().ends_line = true;
    return {s.max_x, std::max(s.max_y, s.y + s.line_h)};
}

namespace {

// Shifts the run of entries carrying `flag` that ends at `last`,
// stopping after the one that starts the line.
void shift_run(std::vector<ui_element>& entries, const std::vector<ui_element_layout::record>& records,
               std::size_t last, int flag, int shift)
{
    // Runs from last down to 0; the decrement in the condition keeps the unsigned index from
    // wrapping. An entry without the flag ends the run, so left-hand entries of a mixed line stay
    // in place.
    for (std::size_t j = last + 1; j-- > 0;) {
        if (!(entries[j].flags & flag))
            break;
        entries[j].bounds.left += shift;
        entries[j].bounds.right += shift;
        if (records[j].starts_line)
            break;
    }
}

}  // namespace

pix::recti ui_element_layout::layout(ui_elements& elements, const measure_context& context, const pix::recti& r, int max_side,
                                bool two_columns)
{
    const pix::sizei total = measure(elements, context, r.width(), max_side, two_columns);
    // Centres the whole block vertically; content that is too tall starts at the top and runs past
    // the bottom.
    const int voff = total.cy < r.height() - 1 ? (r.height() - total.cy) / 2 : 0;
    auto& entries = elements.entries;
    int centre = 0, tallest = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const record& rec = m_records[i];
        ui_element& e = entries[i];
        e.bounds.left = r.left + rec.x;
        e.bounds.top = r.top + rec.y + voff;
        e.bounds.right = e.bounds.left + rec.width;
        e.bounds.bottom = e.bounds.top + rec.height;
        // This is the middle of the entry, and the line takes the largest. With tops at 10 and
        // heights 20 and 32 the middles are 20 and 26, so the smaller entry later moves to 16 to
        // 36, level with the other at 10 to 42.
        centre = std::max(centre, (rec.height + 2 * e.bounds.top) / 2);
        tallest = std::max(tallest, rec.height);
        if (!rec.ends_line)
            continue;
        // The flags of the line's last entry decide. If it ends at 200 with r.right 300 and no
        // padding, centring shifts the run by 50 and right alignment by 100.
        if (e.flags & centre_line)
            shift_run(entries, m_records, i, centre_line, (r.right - e.padding - e.bounds.right) / 2);
        else if (e.flags & right_line)
            shift_run(entries, m_records, i, right_line, r.right - e.padding - e.bounds.right);
        // Goes back over the finished line to its first entry; only now are its common middle and
        // its greatest height known.
        for (std::size_t j = i + 1; j-- > 0;) {
            ui_element& on_line = entries[j];
            const int height = on_line.bounds.height();
            on_line.bounds.top = centre - height / 2;
            on_line.bounds.bottom = on_line.bounds.top + height;
            on_line.line_height = tallest;
            on_line.line_start = m_records[j].starts_line;
            if (m_records[j].starts_line)
                break;
        }
        centre = 0;
        tallest = 0;
    }
    elements.bounds = r;
    return r;
}

// The first tile fills the full height on the left and the others share the rest in two rows. For
// a rectangle from (0, 0) to (1000, 600), the splits are x = 400, 600 and 700 and y = 300.
std::vector<pix::recti> mosaic_cells(int count, const pix::recti& r)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return {r};
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    const int s4 = te::mul_div(l + rt, 4, 10), s7 = te::mul_div(l + rt, 7, 10), s6 = te::mul_div(l + rt, 6, 10);
    const int mid = (t + b) / 2;
    switch (count) {
    case 2:
        return {{l, t, s4, b}, {s4, t, rt, b}};
    case 3:
        return {{l, t, s4, b}, {s4, t, rt, mid}, {s4, mid, rt, b}};
    case 4:
        return {{l, t, s4, b}, {s4, t, s7, mid}, {s4, mid, rt, b}, {s7, t, rt, mid}};
    default:
        // Five tiles are returned for any larger count too, so a caller must go by the size of the
        // result and not by count.
        return {{l, t, s4, b}, {s4, t, s7, mid}, {s4, mid, s6, b}, {s7, t, rt, mid}, {s6, mid, rt, b}};
    }
}

}  // namespace ui
