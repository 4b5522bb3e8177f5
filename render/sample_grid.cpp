// render/sample_grid.cpp: the generated thumbnail grid.
#include "render/sample_grid.h"

#include "media/surface.h"
#include "render/text_layout.h"

#include <string>

namespace render {
namespace {

// Builds a test frame in which pictures, captions and selection all follow from the cell index, so
// equal canvases get equal content. The constructor lays out the cells once from the canvas
// bounds, then puts one picture per cell into the atlas; draw() pairs both lists by index. A
// canvas that changes size needs a new grid.
constexpr int gap = 8;

// Picture i: landscape (128 x 96) or portrait (96 x 128).
pix::sizei picture_size(int i)
{
    return i % 3 == 2 ? pix::sizei{96, 128} : pix::sizei{128, 96};
}

}  // namespace

// A colourful gradient with a sun, different for every picture.
pix::surface sample_grid::picture_of(int i)
{
    const pix::sizei size = picture_size(i);
    pix::surface picture;
    if (!picture.allocate(size.cx, size.cy, /*has_alpha=*/false))
        return picture;
    // The centre stays 20 pixels or more from either side and in rows 15 to 44, so the disc, under
    // 12 pixels in radius, is never cut off. Picture 4, 128 wide: 20 + 148 % 88 = 80 across, 15 +
    // 44 % 30 = 29 down.
    const int sun_x = 20 + (i * 37) % (size.cx - 40), sun_y = 15 + (i * 11) % 30;
    for (int y = 0; y < size.cy; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < size.cx; ++x) {
            const int dx = x - sun_x, dy = y - sun_y;
            const bool sun = dx * dx + dy * dy < 140;
            // The horizon is a sawtooth up to 16 rows deep below three fifths of the height, its
            // slope changing with i.
            const bool ground = y > size.cy * 3 / 5 + (x * (i % 13 + 3)) % 17;
            std::uint8_t* p = row + x * 4;
            if (sun) {
                p[0] = 80, p[1] = 230, p[2] = 255;
            } else if (ground) {
                p[0] = static_cast<std::uint8_t>(40 + (i * 5) % 80);
                p[1] = static_cast<std::uint8_t>(110 + (i * 7) % 120);
                p[2] = static_cast<std::uint8_t>(60 + (i * 3) % 150);
            } else {
                p[0] = static_cast<std::uint8_t>(255 - y);
                p[1] = static_cast<std::uint8_t>(100 + y / 2 + (i * 2) % 60);
                p[2] = static_cast<std::uint8_t>(70 + (i * 10) % 160);
            }
            p[3] = 255;
        }
    }
    return picture;
}

std::string sample_grid::name_of(std::size_t i)
{
    return "IMG_" + std::to_string(1000 + i) + ".JPG";
}

std::string sample_grid::detail_of(std::size_t i)
{
    // The space after the UTF-8 multiplication sign also ends the hex escape, which would
    // otherwise swallow the digits.
    return std::to_string(4000 + (i * 37) % 2000) + " \xC3\x97 3000";
}

namespace {

color rgb(std::uint32_t colorref, float alpha = 1)
{
    // Red sits in the low byte, so 0xEE9932 is red 0x32, green 0x99 and blue 0xEE.
    return {(colorref & 0xFF) / 255.0f, ((colorref >> 8) & 0xFF) / 255.0f, ((colorref >> 16) & 0xFF) / 255.0f,
            alpha};
}

}  // namespace

sample_grid::sample_grid(canvas& target, int columns, int rows)
    : m_canvas(target), m_columns(columns), m_rows(rows)
{
    // Must come first, as the number of cells decides how many pictures are made. Without a device
    // the list of pictures stays empty and draw() still issues the other layers.
    lay_out();
    if (!m_canvas.device())
        return;
    m_pictures.reserve(m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_pictures.push_back(m_atlas.add(*m_canvas.device(), picture_of(static_cast<int>(i))));
}

void sample_grid::lay_out()
{
    const pix::recti bounds = m_canvas.bounds();
    // One gap is taken off first because the boxes start a gap in from the left. 1000 pixels in 4
    // columns: (1000 - 8) / 4 = 248, boxes 8 to 248, 256 to 496, the last ending at 992. Columns
    // and rows must not be 0.
    const int cell_w = (bounds.width() - gap) / m_columns;
    const int cell_h = (bounds.height() - gap) / m_rows;
    const int caption_h = 2 * ui::metrics_for(0).line_height();
    m_cells.clear();
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column) {
            const int i = row * m_columns + column;
            const pix::recti box{gap + column * cell_w, gap + row * cell_h, gap + (column + 1) * cell_w - gap,
                            gap + (row + 1) * cell_h - gap};
            const pix::recti picture_box{box.left, box.top, box.right, box.bottom - caption_h};
            const pix::sizei size = picture_size(i);
            m_cells.push_back({pix::recti::center_fit(size, picture_box, /*keep_small=*/false),
                               {box.left, box.bottom - caption_h, box.right, box.bottom},
                               i % 7 == 3});
        }
}

void sample_grid::draw()
{
    const color background = rgb(0x777777);
    const color light_text = rgb(0xDDDDDD);
    const color dim_text = rgb(0xBCBCBC);
    const color accent = rgb(0xEE9932);
    const color white{1, 1, 1, 1};
    m_canvas.fill_rect(m_canvas.bounds(), background, background);

    // All shadows go down before the first picture, so none darkens a neighbouring thumbnail.
    for (const cell& c : m_cells)
        m_canvas.draw_shadow(pix::quadd::of_rect(c.picture), 6, 160, /*inner_edge=*/false);
    m_atlas.begin_frame();
    for (std::size_t i = 0; i < m_pictures.size() && i < m_cells.size(); ++i) {
        const texture& t = m_pictures[i];
        if (m_atlas.use(t))
            m_canvas.draw_texture(t, m_cells[i].picture, {0, 0, t.width(), t.height()}, white);
    }

    const int line = ui::metrics_for(0).line_height();
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const cell& c = m_cells[i];
        const std::string name = name_of(i);
        const std::string detail = detail_of(i);
        m_canvas.draw_text(name, {c.caption.left, c.caption.top, c.caption.right, c.caption.top + line}, 0,
                           ui::align_center, light_text);
        m_canvas.draw_text(detail, {c.caption.left, c.caption.top + line, c.caption.right, c.caption.bottom}, 0,
                           ui::align_center, dim_text);
    }

    for (const cell& c : m_cells) {
        if (!c.selected)
            continue;
        // The frame lies in the 4 pixels around the picture and covers none of it; sideways it
        // stays within the gap between cells.
        const pix::recti outer{c.picture.left - 4, c.picture.top - 4, c.picture.right + 4, c.picture.bottom + 4};
        m_canvas.draw_frame_gradient(outer, c.picture, accent, accent);
    }
    for (const cell& c : m_cells)
        if (c.selected)
            m_canvas.draw_icon(98, c.picture.right - 20, c.picture.top + 4, /*small=*/true, accent);
}

}  // namespace render
