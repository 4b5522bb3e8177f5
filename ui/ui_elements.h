// ui/ui_elements.h: owner-drawn elements: small panels and tooltip
// contents built from texts and icons instead of widgets. A ui_elements
// list holds entries (a shared view plus padding, layout flags, a click
// action and a tooltip builder); ui_element_layout flows them into a
// rectangle (lines, a right-aligned label column, an optional two-column
// mode, centred or right-aligned line runs, vertical centring); the list
// hit-tests the pointer with inclusive edges and reports hover changes as
// a dirty rectangle clipped to its bounds. Views draw a list on the canvas
// (text and icons; pictures only in painted tips), balloon tips paint it
// with QPainter. User-interface thread only.
#pragma once

#include "media/surface.h"
#include "render/theme_colors.h"
#include "render/vertex.h"
#include "ui/control_base.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render {
class canvas;
}

namespace ui {

class draw_context;
class ui_elements;
struct ui_element;

// Layout flags of an entry (other bits are free for the views).
enum ui_element_flags : int {
    break_after = 0x001,  // the next element starts a new line
    keep_next = 0x002,    // the next element stays on this line, measured with the room left
    centre_line = 0x004,  // a line ending here: its run of centre_line entries is centred
    right_line = 0x008,   // a line ending here: its run of right_line entries moves right
    label = 0x010,        // starts a line, right-aligned in the label column
    column_cell = 0x020,  // starts a line; opens a left or right cell in two-column mode
    full_width = 0x040,   // starts a line at the left edge and ends the columns
    new_line = 0x200,     // starts a line
};

// What an entry shows.
class ui_element_view {
public:
    virtual ~ui_element_view() = default;
    // Paints the element at its bounds plus `offset`.
    virtual void draw_gdi(const ui_element& element, draw_context& context, QPoint offset);
    // Draws the element on the canvas at its bounds plus `offset` in the
    // caller's colour `c` (the base draws nothing).
    virtual void draw(const ui_element& element, render::canvas& target, QPoint offset, const render::color& c);
    // The size at `width` with pictures no larger than `max_side`.
    virtual pix::sizei measure(const ui_element& element, const measure_context& context, int width, int max_side);
    // The area to repaint as the pointer moves to `point`: a clickable
    // element under it (edges included) gives its bounds grown by 2;
    // otherwise none.
    [[nodiscard]] virtual std::optional<pix::recti> hover(const ui_element& element, QPoint point);
};

// A text; colour 0 means the default element text colour (theme colour 7).
class ui_element_text_view final : public ui_element_view {
public:
    ui_element_text_view(std::string text, int kind, int alignment, colorref colour);
    void draw_gdi(const ui_element& element, draw_context& context, QPoint offset) override;
    // The text in the glyph-atlas font of its kind, in `c` (not its own
    // colour); nothing when c's alpha is below 0.01.
    void draw(const ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui_element& element, const measure_context& context, int width, int max_side) override;
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    int m_kind;
    int m_alignment;
    colorref m_colour;
};

// An icon of the small (16) or large (32) list, painted as a white
// silhouette; on the canvas in the caller's colour, over an optional
// background (colour 0: none).
class ui_element_icon_view final : public ui_element_view {
public:
    ui_element_icon_view(int icon, bool small, colorref background = 0)
        : m_icon(icon), m_small(small), m_background(background)
    {
    }
    int icon() const { return m_icon; }
    void draw_gdi(const ui_element& element, draw_context& context, QPoint offset) override;
    // The background fills the bounds grown by the padding (its centre 1.1
    // times brighter), with c's alpha; then the icon in `c`.
    void draw(const ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui_element& element, const measure_context& context, int width, int max_side) override;

private:
    int m_icon;
    bool m_small;
    colorref m_background;
};

// A picture, fitted into a square of the smaller of the layout's and its
// own largest side (never enlarged). Painted only (balloon tips); the
// canvas draws nothing for it.
class ui_element_surface_view final : public ui_element_view {
public:
    ui_element_surface_view(pix::surface picture, int max_side) : m_picture(std::move(picture)), m_max_side(max_side) {}
    // The whole picture scaled into the bounds; nothing for an empty one.
    void draw_gdi(const ui_element& element, draw_context& context, QPoint offset) override;
    pix::sizei measure(const ui_element& element, const measure_context& context, int width, int max_side) override;

private:
    pix::surface m_picture;
    int m_max_side;
};

struct ui_element {
    std::function<void()> on_click;                        // empty: not clickable
    std::function<void(ui_elements&, pix::recti&)> tooltip;     // empty: no tooltip
    pix::recti bounds;                                          // set by the layout
    int padding = 2;
    int flags = 0;
    int line_height = 0;                                   // set by the layout
    bool line_start = false;                               // set by the layout
    std::shared_ptr<ui_element_view> view;
};

// `a` and `b` overlapping: their intersection; else all zero.
pix::recti intersect(const pix::recti& a, const pix::recti& b);

// True when `r` holds `point`, right and bottom edges included.
bool contains_inclusive(const pix::recti& r, QPoint point);

class ui_elements {
public:
    std::vector<ui_element> entries;
    pix::recti bounds;  // the rectangle of the last layout

    // Appends an entry (padding 2) and returns it for on_click and tooltip.
    ui_element& add(std::shared_ptr<ui_element_view> view, int flags);
    ui_element& add_text(std::string text, int kind, int alignment, int flags, colorref colour = 0);
    ui_element& add_icon(int icon, bool small, int flags);
    // A picture no larger than `max_side` (the pixels are shared).
    ui_element& add_surface(const pix::surface& picture, int flags, int max_side);
    // A label-column name (theme colour 7 stepped by 70) and its value;
    // returns the value's entry.
    ui_element& add_name_value(std::string name, std::string value);

    // Hover of every entry: the area the caller must repaint (the last
    // entry's that asks, a non-empty one clipped to the bounds); none when
    // nothing changed.
    [[nodiscard]] std::optional<pix::recti> hover(QPoint point);
    // True when a clickable entry holds `point` (edges included).
    bool can_click(QPoint point) const;
    // Runs the first clickable entry's action under `point`; true if one ran.
    bool click(QPoint point);
};

// The per-entry records of the flow pass, kept between layouts.
class ui_element_layout {
public:
    struct record {
        int width = 0;
        int height = 0;
        int x = 0;  // top-left relative to the layout origin, padding included
        int y = 0;
        bool starts_line = false;
        bool ends_line = false;
    };

    // The flow pass at `width` (`max_side` 0: the width); returns the size.
    pix::sizei measure(ui_elements& elements, const measure_context& context, int width, int max_side,
                  bool two_columns);
    // The flow pass at r's width, then every entry's bounds, line height
    // and line start; centres the block vertically when it is shorter by
    // 2 or more. Stores `r` as the list's bounds and returns it.
    pix::recti layout(ui_elements& elements, const measure_context& context, const pix::recti& r, int max_side,
                 bool two_columns);

    const std::vector<record>& records() const { return m_records; }

private:
    std::vector<record> m_records;
};

// Paints every entry at its bounds plus `offset` (draw_gdi).
void draw_elements(const ui_elements& elements, draw_context& context, QPoint offset);

// Draws every entry on the canvas at its bounds plus `offset` in `c`.
void draw_elements(const ui_elements& elements, render::canvas& target, QPoint offset, const render::color& c);

// The cells of a mosaic of `count` pictures in `r`: one cell (the whole
// rectangle) for one picture; for two or more, picture 0 takes the left
// 40 % and the others share the rest (at most five pictures). Entry i is
// picture i's cell.
std::vector<pix::recti> mosaic_cells(int count, const pix::recti& r);

// Paints up to five `pictures` into `r`: one picture fitted (aspect kept,
// never enlarged) and centred; more in the cells of mosaic_cells, each by
// draw_picture_cell.
void draw_picture_mosaic(draw_context& context, const std::vector<pix::surface>& pictures, const pix::recti& r);

// Paints `picture` unscaled, centred on `cell`'s centre; only the part that
// falls inside the cell is drawn.
void draw_picture_cell(draw_context& context, const pix::surface& picture, const pix::recti& cell);

}  // namespace ui
