// ui/ui_elements_drawing.cpp: how the element views draw themselves on the
// canvas and paint pictures, and the picture mosaic of the dialogs.
#include "ui/ui_elements.h"

#include "render/canvas.h"
#include "render/paint_helpers.h"

namespace ui {

namespace {

// Draws the entries of a ui_elements list by two routes: draw for the canvas and draw_gdi for the
// painter. The draw_elements overloads walk the list in order and hand each entry to its view,
// which places itself from the entry's bounds, so the layout has to run first. On the canvas,
// texts and icons take the caller's colour, while pictures fall back to the empty base draw. The
// mosaic works apart from the lists, on plain pictures and cells.
constexpr float invisible_alpha = 0.01f;

pix::recti moved(const pix::recti& r, QPoint offset)
{
    return offset_rect(r, -offset);
}

render::color color_of(colorref c, float alpha)
{
    // The lowest byte is red and the top byte is ignored: 0x00FF8000 gives red 0, green 128/255
    // (about 0.50) and blue 1.
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, alpha};
}

bool has_pixels(const pix::surface& picture)
{
    return picture.is_valid() && picture.width > 0 && picture.height > 0;
}

}  // namespace

void ui_element_view::draw(const ui_element&, render::canvas&, QPoint, const render::color&) {}

void ui_element_text_view::draw(const ui_element& element, render::canvas& target, QPoint offset,
                                const render::color& c)
{
    if (c.a < invisible_alpha)
        return;
    target.draw_text(m_text, moved(element.bounds, offset), m_kind, m_alignment, c);
}

void ui_element_icon_view::draw(const ui_element& element, render::canvas& target, QPoint offset,
                                const render::color& c)
{
    const pix::recti r = moved(element.bounds, offset);
    // The background goes first so that the icon lands on top of it. Zero doubles as "none", so
    // pure black cannot be chosen as a background.
    if (m_background) {
        const int p = element.padding;
        const render::color edge = color_of(m_background, c.a);
        const render::color centre{edge.r * 1.1f, edge.g * 1.1f, edge.b * 1.1f, c.a};
        target.fill_rect(r.grown(p), centre, edge);
    }
    target.draw_icon(m_icon, r.left, r.top, m_small, c);
}

void ui_element_surface_view::draw_gdi(const ui_element& element, draw_context& context, QPoint offset)
{
    if (!has_pixels(m_picture))
        return;
    draw_surface(context.painter(), m_picture, moved(element.bounds, offset),
                 {0, 0, m_picture.width, m_picture.height});
}

pix::sizei ui_element_surface_view::measure(const ui_element&, const measure_context&, int, int max_side)
{
    // The stricter limit wins: a layout limit of 300 with an own limit of 100 fits the picture
    // into a square of 100. The width argument plays no part.
    return pix::sizei::fit_in_square({m_picture.width, m_picture.height}, std::min(max_side, m_max_side),
                                /*keep_small=*/true);
}

ui_element& ui_elements::add_surface(const pix::surface& picture, int flags, int max_side)
{
    return add(std::make_shared<ui_element_surface_view>(picture, max_side), flags);
}

void draw_elements(const ui_elements& elements, draw_context& context, QPoint offset)
{
    for (const ui_element& entry : elements.entries)
        if (entry.view)
            entry.view->draw_gdi(entry, context, offset);
}

void draw_elements(const ui_elements& elements, render::canvas& target, QPoint offset, const render::color& c)
{
    for (const ui_element& entry : elements.entries)
        if (entry.view)
            entry.view->draw(entry, target, offset, c);
}

void draw_picture_mosaic(draw_context& context, const std::vector<pix::surface>& pictures, const pix::recti& r)
{
    if (pictures.size() == 1) {
        const pix::surface& picture = pictures.front();
        if (has_pixels(picture))
            draw_surface(context.painter(), picture,
                         pix::recti::center_fit({picture.width, picture.height}, r, /*keep_small=*/true),
                         {0, 0, picture.width, picture.height});
        return;
    }
    // The loop runs over the cells, not the pictures, so pictures beyond the last cell are left
    // out; indexing relies on mosaic_cells never giving more cells than its count.
    const std::vector<pix::recti> cells = mosaic_cells(static_cast<int>(pictures.size()), r);
    for (std::size_t i = 0; i < cells.size(); ++i)
        draw_picture_cell(context, pictures[i], cells[i]);
}

void draw_picture_cell(draw_context& context, const pix::surface& picture, const pix::recti& cell)
{
    if (!has_pixels(picture))
        return;
    const int left = (cell.left + cell.right) / 2 - picture.width / 2;
    const int top = (cell.top + cell.bottom) / 2 - picture.height / 2;
    const pix::recti placed{left, top, left + picture.width, top + picture.height};
    const pix::recti shown = intersect(cell, placed);
    if (shown.width() <= 0 || shown.height() <= 0)
        return;
    // The source is the visible part in picture coordinates. A 300 by 80 picture in the cell
    // 0,0,100,100 is placed at -100,10; columns 100 to 200 show, at full height.
    draw_surface(context.painter(), picture, shown,
                 {shown.left - left, shown.top - top, shown.right - left, shown.bottom - top});
}

}  // namespace ui
