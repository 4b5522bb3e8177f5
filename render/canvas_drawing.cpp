// render/canvas_drawing.cpp: the drawing operations of the canvas. Each
// turns its arguments into triangles (two per quad) and appends them; the
// GPU sees nothing before render_frame.
#include "render/canvas.h"

#include "render/code_points.h"
#include "render/image_lists.h"
#include "render/render_font.h"
#include "render/text_layout.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Both bases are multiplied by icon_scale before use, so a denser screen gets a 1024 pixel atlas
// with rows of 64. cache_icon creates the texture at that size and draw_icon divides by it, so the
// two must keep using the same formula.
constexpr int icon_atlas_base = 512;  // at a pixel ratio of 1
constexpr int icon_row_base = 32;     // the largest icon at a pixel ratio of 1

// A packed YUV picture gets its own shader, so is_opaque_picture is false for it: it is drawn
// blended and never hides a backdrop.
pixel_shader shader_for(const texture& t)
{
    return t.kind() == kind_packed_yuv ? pixel_shader::yuv : pixel_shader::texture;
}

// True when every vertex is fully opaque.
bool all_opaque(const vertex* vertices, int count)
{
    // One translucent vertex is enough to need blending, because alpha is interpolated across its
    // triangle. An empty list counts as opaque.
    return std::all_of(vertices, vertices + count, [](const vertex& v) { return v.a >= 1; });
}

// True when `t` drawn with `shader` and vertex colours of alpha 1 covers
// what lies beneath: an opaque picture through the texture shader.
bool is_opaque_picture(const texture& t, pixel_shader shader)
{
    return shader == pixel_shader::texture && t.kind() == kind_opaque;
}

// True when `value` is a whole number, give or take rounding.
bool is_whole(double value)
{
    // Products such as 100 * 1.1 miss the whole number by a tiny amount in floating point, so an
    // exact comparison would reject them.
    return std::abs(value - std::round(value)) < 1e-6;
}

// True when source `s` (texels) drawn into `d` (canvas pixels) at `ratio`
// maps each texel onto one device pixel: as large, on whole device pixels.
bool texel_for_pixel(const pix::recti& d, const pix::recti& s, double ratio)
{
    // At a ratio of 1.5, a target from 10 to 30 starts at device pixel 15 and is 30 wide, so a
    // source 30 texels wide matches. Starting at 11 gives 16.5, which fails although the width
    // still fits.
    const double w = d.width() * ratio, h = d.height() * ratio;
    return is_whole(d.left * ratio) && is_whole(d.top * ratio) && is_whole(w) && is_whole(h) &&
           std::lround(w) == s.width() && std::lround(h) == s.height();
}

// The device pixels whose centres lie inside `d` (canvas pixels) at
// `ratio`, found with a quarter pixel to spare against rounding.
pix::recti pixels_inside(const pix::recti& d, double ratio)
{
    // Rounds inwards: an edge at 10.2 keeps pixel 10, but one at 10.3 starts at pixel 11 although
    // the centre 10.5 is still inside. Too small a result only makes a backdrop draw a little
    // more, while too large a one would leave a hole in it.
    return {static_cast<int>(std::ceil(d.left * ratio - 0.25)), static_cast<int>(std::ceil(d.top * ratio - 0.25)),
            static_cast<int>(std::floor(d.right * ratio + 0.25)),
            static_cast<int>(std::floor(d.bottom * ratio + 0.25))};
}

pix::pointd point(int x, int y)
{
    return {static_cast<double>(x), static_cast<double>(y)};
}

// The atlas and its rows are twice as large on a denser screen, where
// icons come from the lists of twice the size.
int icon_scale(double pixel_ratio)
{
    // There are just two steps: 1.25 and 2 both give the doubled atlas.
    return pixel_ratio > 1 ? 2 : 1;
}

}  // namespace

void canvas::draw_vertices(const texture& t, const vertex* vertices, int count, pixel_shader shader)
{
    // draw_texture_quad, draw_shadow and draw_icon call this while already holding the lock, which
    // works only because it is recursive.
    std::lock_guard guard(m_lock);
    if (t.is_empty())
        return;
    // Blending is left out only when both the picture and every vertex are opaque. Unlike
    // draw_texture, this records no cover, so a backdrop beneath is still drawn in full.
    add_vertices(t.gpu(), shader, vertices, count, !(is_opaque_picture(t, shader) && all_opaque(vertices, count)));
}

void canvas::draw_texture(const texture& t, const pix::recti& d, const pix::recti& s, const color& c)
{
    if (!is_visible(c))
        return;
    std::lock_guard guard(m_lock);
    if (t.is_empty())
        return;
    const float tw = static_cast<float>(t.gpu()->width());
    const float th = static_cast<float>(t.gpu()->height());
    // The picture may be a cell of a larger page, so its corner is added and the page's size
    // divides. A cell at x 256 of a 1024 wide page, with s from 0 to 128, gives u from 0.25 to
    // 0.375.
    const float u0 = (t.x() + s.left) / tw, u1 = (t.x() + s.right) / tw;
    const float v0 = (t.y() + s.top) / th, v1 = (t.y() + s.bottom) / th;
    const vertex v[6] = {
        make_vertex(d.left, d.top, c, u0, v0),     make_vertex(d.right, d.top, c, u1, v0),
        make_vertex(d.right, d.bottom, c, u1, v1), make_vertex(d.left, d.bottom, c, u0, v1),
        make_vertex(d.left, d.top, c, u0, v0),     make_vertex(d.right, d.bottom, c, u1, v1),
    };
    const pixel_shader shader = shader_for(t);
    const bool opaque = is_opaque_picture(t, shader) && c.a >= 1;
    // The pixel ratio matters here: a 200 texel source in a 100 pixel target is sampled nearest at
    // a ratio of 2, but not at 1.
    add_vertices(t.gpu(), shader, v, 6, !opaque, texel_for_pixel(d, s, m_pixel_ratio));
    // Must follow add_vertices: only then is the last batch the one holding this picture, whether
    // it was joined or newly started. As nothing joins a backdrop's batch, a picture drawn after a
    // backdrop has a higher batch number, which is how backdrop_parts tells that it lies on top.
    if (opaque)
        m_covers.emplace_back(m_batch_count - 1, pixels_inside(d, m_pixel_ratio));
}

void canvas::draw_texture_quad(const texture& t, const pix::quadd& q, const pix::quadd& tq, const color& c)
{
    if (!is_visible(c))
        return;
    std::lock_guard guard(m_lock);
    if (t.is_empty())
        return;
    // tq spans the picture; a cell of a page is a part of its texture.
    const double tw = t.gpu()->width(), th = t.gpu()->height();
    // With a cell at x 256, 128 wide, on a 1024 wide page, a tq.x of 0.5 becomes (256 + 64) / 1024
    // = 0.3125.
    const auto corner = [&](int i) {
        return make_vertex(q.p[i].x, q.p[i].y, c, static_cast<float>((t.x() + tq.p[i].x * t.width()) / tw),
                           static_cast<float>((t.y() + tq.p[i].y * t.height()) / th));
    };
    // The corners run around the quad, and both triangles share the diagonal from 0 to 2.
    const vertex v[6] = {corner(0), corner(1), corner(2), corner(3), corner(0), corner(2)};
    draw_vertices(t, v, 6, shader_for(t));
}

void canvas::draw_frame_gradient(const pix::recti& a, const pix::recti& b, const color& ca, const color& cb)
{
    // One invisible colour is not enough to return: the band then fades from the other colour to
    // nothing.
    if (!is_visible(ca) && !is_visible(cb))
        return;
    std::lock_guard guard(m_lock);
    const auto A = [&](int x, int y) { return make_vertex(x, y, ca); };
    const auto B = [&](int x, int y) { return make_vertex(x, y, cb); };
    // Each side is a trapezoid of two triangles whose slanted ends run from a corner of b to the
    // same corner of a. Neighbouring sides share those ends, so the band has no gap or overlap at
    // its corners.
    const vertex v[24] = {
        // left
        B(b.left, b.bottom), B(b.left, b.top), A(a.left, a.bottom),
        A(a.left, a.bottom), B(b.left, b.top), A(a.left, a.top),
        // top
        B(b.left, b.top), B(b.right, b.top), A(a.left, a.top),
        A(a.left, a.top), B(b.right, b.top), A(a.right, a.top),
        // right
        B(b.right, b.top), B(b.right, b.bottom), A(a.right, a.top),
        A(a.right, a.top), B(b.right, b.bottom), A(a.right, a.bottom),
        // bottom
        B(b.right, b.bottom), B(b.left, b.bottom), A(a.right, a.bottom),
        A(a.right, a.bottom), B(b.left, b.bottom), A(a.left, a.bottom),
    };
    add_vertices(nullptr, pixel_shader::colour, v, 24);
}

void canvas::draw_shadow(const pix::quadd& q, int extent, int opacity, bool inner_edge)
{
    std::lock_guard guard(m_lock);
    const texture& t = inner_edge ? m_inner_edge : m_drop_shadow;
    if (t.is_empty())
        return;
    // The factor is 1/255, so opacity 255 gives alpha 1. White leaves the texture's own colours
    // unchanged.
    const color c{1, 1, 1, static_cast<float>(opacity * 0.003921569)};
    const double e = extent;
    const double tw = t.width(), th = t.height();
    // The sides stretch the one-texel strip at the texture's middle along their length, so the
    // shading varies only across the band. For a 64 texel width the strip runs from 63/128 to
    // 65/128.
    const float mid_u0 = static_cast<float>((tw - 1) / (2 * tw)), mid_u1 = static_cast<float>((tw + 1) / (2 * tw));
    const float mid_v0 = static_cast<float>((th - 1) / (2 * th)), mid_v1 = static_cast<float>((th + 1) / (2 * th));
    const pix::pointd q0 = q.p[0], q1 = q.p[1], q2 = q.p[2], q3 = q.p[3];

    struct piece {
        pix::pointd tl, tr, br, bl;
        float u0, u1, v0, v1;
    };
    // The sides' inner part that the picture leaves clear (for the inner
    // edge): `cut` pixels, `cut_t` of the texture.
    const double cut = inner_edge ? e * (1 - m_inner_edge_reach) : 0;
    const float cut_t = static_cast<float>(inner_edge ? 0.5 * (1 - m_inner_edge_reach) : 0);
    // The four corner pieces come first, each showing a quarter of the texture uncut, then the
    // top, bottom, left and right sides. Eight pieces of six vertices fill v exactly, so another
    // piece needs a larger array.
    const piece pieces[8] = {
        {{q0.x - e, q0.y - e}, {q0.x, q0.y - e}, q0, {q0.x - e, q0.y}, 0, 0.5f, 0, 0.5f},
        {{q3.x - e, q3.y}, q3, {q3.x, q3.y + e}, {q3.x - e, q3.y + e}, 0, 0.5f, 0.5f, 1},
        {{q1.x, q1.y - e}, {q1.x + e, q1.y - e}, {q1.x + e, q1.y}, q1, 0.5f, 1, 0, 0.5f},
        {q2, {q2.x + e, q2.y}, {q2.x + e, q2.y + e}, {q2.x, q2.y + e}, 0.5f, 1, 0.5f, 1},
        {{q0.x, q0.y - e}, {q1.x, q1.y - e}, {q1.x, q1.y - cut}, {q0.x, q0.y - cut}, mid_u0, mid_u1, 0,
         0.5f - cut_t},
        {{q3.x, q3.y + cut}, {q2.x, q2.y + cut}, {q2.x, q2.y + e}, {q3.x, q3.y + e}, mid_u0, mid_u1, 0.5f + cut_t, 1},
        {{q0.x - e, q0.y}, {q0.x - cut, q0.y}, {q3.x - cut, q3.y}, {q3.x - e, q3.y}, 0, 0.5f - cut_t, mid_v0,
         mid_v1},
        {{q1.x + cut, q1.y}, {q1.x + e, q1.y}, {q2.x + e, q2.y}, {q2.x + cut, q2.y}, 0.5f + cut_t, 1, mid_v0,
         mid_v1},
    };
    vertex v[48];
    int n = 0;
    for (const piece& p : pieces) {
        const vertex tl = make_vertex(p.tl.x, p.tl.y, c, p.u0, p.v0);
        const vertex tr = make_vertex(p.tr.x, p.tr.y, c, p.u1, p.v0);
        const vertex br = make_vertex(p.br.x, p.br.y, c, p.u1, p.v1);
        const vertex bl = make_vertex(p.bl.x, p.bl.y, c, p.u0, p.v1);
        for (const vertex& x : {tl, tr, br, tl, br, bl})
            v[n++] = x;
    }
    draw_vertices(t, v, 48, pixel_shader::texture);
}

// Kept apart from fan so that draw_backdrop can put the same triangles into a batch of its own.
void canvas::fan_vertices(const pix::pointd (&corners)[4], pix::pointd centre, const color& cc, const color& ce,
                          vertex (&out)[12]) const
{
    const vertex c = make_vertex(centre.x, centre.y, cc);
    for (int i = 0; i < 4; ++i) {
        const pix::pointd& a = corners[i];
        // The remainder wraps the last triangle back to corner 0, which closes the fan.
        const pix::pointd& b = corners[(i + 1) % 4];
        out[i * 3] = make_vertex(a.x, a.y, ce);
        out[i * 3 + 1] = make_vertex(b.x, b.y, ce);
        out[i * 3 + 2] = c;
    }
}

void canvas::fan(const pix::pointd (&corners)[4], pix::pointd centre, const color& cc, const color& ce)
{
    vertex v[12];
    fan_vertices(corners, centre, cc, ce, v);
    add_vertices(nullptr, pixel_shader::colour, v, 12, !all_opaque(v, 12));
}

void canvas::fill_rect(const pix::recti& r, const color& centre, const color& edge)
{
    std::lock_guard guard(m_lock);
    if (!is_visible(centre) && !is_visible(edge))
        return;
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const bool one_colour = centre.r == edge.r && centre.g == edge.g && centre.b == edge.b && centre.a == edge.a;
    // On an 800 x 600 canvas, an opaque fill of {0, 0, 800, 600} takes this path, while {0, 0,
    // 800, 599} is appended as triangles because a row beneath it still shows.
    if (one_colour && centre.a >= 1 && r.left <= 0 && r.top <= 0 && r.right >= m_width && r.bottom >= m_height) {
        drop_batches();
        m_clear = centre;
        return;
    }
    const pix::pointd corners[4] = {point(r.left, r.top), point(r.right, r.top), point(r.right, r.bottom),
                               point(r.left, r.bottom)};
    // Dividing by 2.0 keeps the half pixel: a rectangle from 0 to 5 has its middle at 2.5.
    const pix::pointd middle{r.left + (r.right - r.left) / 2.0, r.top + (r.bottom - r.top) / 2.0};
    fan(corners, middle, centre, edge);
}

// Always appends triangles when a colour is visible, without fill_rect's shortcut of clearing the
// frame.
void canvas::fill_quad(const pix::quadd& q, const color& centre, const color& edge)
{
    std::lock_guard guard(m_lock);
    if (!is_visible(centre) && !is_visible(edge))
        return;
    const pix::pointd corners[4] = {q.p[0], q.p[1], q.p[2], q.p[3]};
    fan(corners, q.center(), centre, edge);
}

void canvas::draw_shaded_rect(const pix::recti& r, const color& c)
{
    // The factor leaves black unchanged, so opaque black over the whole canvas still takes
    // fill_rect's clearing path. Other colours differ between centre and edge and are drawn as a
    // fan.
    const color lighter{c.r * 1.1f, c.g * 1.1f, c.b * 1.1f, c.a};
    fill_rect(r, lighter, c);
}

void canvas::draw_backdrop(const pix::recti& r, const color& c)
{
    std::lock_guard guard(m_lock);
    if (!is_visible(c) || r.left >= r.right || r.top >= r.bottom)
        return;
    const color lighter{c.r * 1.1f, c.g * 1.1f, c.b * 1.1f, c.a};
    const pix::pointd corners[4] = {point(r.left, r.top), point(r.right, r.top), point(r.right, r.bottom),
                                    point(r.left, r.bottom)};
    const pix::pointd middle{r.left + (r.right - r.left) / 2.0, r.top + (r.bottom - r.top) / 2.0};
    vertex v[12];
    fan_vertices(corners, middle, lighter, c, v);
    const double k = m_pixel_ratio;
    const int frame_width = static_cast<int>(std::lround(m_width * k));
    const int frame_height = static_cast<int>(std::lround(m_height * k));
    // Goes straight to new_batch, as add_vertices could merge the triangles into an earlier batch,
    // which has no area of its own to cut pictures out of.
    batch& made = new_batch(nullptr, pixel_shader::colour, v, 12, !all_opaque(v, 12), false);
    made.backdrop = true;
    // Rounds outwards, the opposite of pixels_inside, so that partly covered edge pixels are not
    // lost, then cuts to the frame. At a ratio of 1.5, left 5 becomes 7 and right 9 becomes 14.
    made.backdrop_area = {std::max(0, static_cast<int>(std::floor(r.left * k))),
                          std::max(0, static_cast<int>(std::floor(r.top * k))),
                          std::min(frame_width, static_cast<int>(std::ceil(r.right * k))),
                          std::min(frame_height, static_cast<int>(std::ceil(r.bottom * k)))};
}

// Fills the atlas from left to right in rows of equal height. An icon gets its entry in m_icons
// only after its pixels are uploaded, so a failure leaves no entry and the next draw tries again.
bool canvas::cache_icon(std::uint32_t key, int index, int device_size)
{
    const int icon_atlas_size = icon_atlas_base * icon_scale(m_pixel_ratio);
    const int icon_row_height = icon_row_base * icon_scale(m_pixel_ratio);
    const ui::image_list& list = ui::icons_of_size(device_size);
    // The list's own size decides what is uploaded and stored, and draw_icon samples exactly that
    // square.
    const int size = list.icon_size();
    const QImage icon = list.icon(index);
    if (icon.isNull() || !m_device)
        return false;
    if (m_icon_next.y + icon_row_height > icon_atlas_size)
        return false;  // the atlas is full: the icon is not cached
    // The atlas texture is made with the first icon that needs it.
    if (m_icon_atlas.is_empty() &&
        !m_icon_atlas.create_empty(*m_device, {icon_atlas_size, icon_atlas_size}, kind_with_alpha))
        return false;
    m_device->update_texture(*m_icon_atlas.gpu(), m_icon_next.x, m_icon_next.y, size, size, icon.constBits(),
                             static_cast<int>(icon.bytesPerLine()));
    m_icons[key] = {m_icon_next.x, m_icon_next.y, size};
    m_icon_next.x += size;
    // A row ends once the space left is no more than the largest icon, so the next icon fits
    // whatever its size. At a ratio of 1, a row takes 30 icons of 16 pixels or 15 of 32.
    if (m_icon_next.x + icon_row_height >= icon_atlas_size) {
        m_icon_next.y += icon_row_height;
        m_icon_next.x = 0;
    }
    return true;
}

void canvas::draw_icon(int index, int x, int y, bool small, const color& c)
{
    // The index fills the low 16 bits of the key, so a larger one would run into the size above
    // it.
    if (!is_visible(c) || index < 0 || index > 0xFFFF)
        return;
    std::lock_guard guard(m_lock);
    const int size = small ? 16 : 32;
    // On a denser screen the icon comes from the list of its device size.
    const int device_size = static_cast<int>(std::lround(size * m_pixel_ratio));
    // Keying by device size keeps the small and large versions of an icon apart: index 5 at 32
    // pixels gives 32 * 65536 + 5 = 2097157.
    const std::uint32_t key = static_cast<std::uint32_t>(device_size) << 16 | static_cast<std::uint32_t>(index);
    auto found = m_icons.find(key);
    if (found == m_icons.end()) {
        // An icon that cannot be cached is skipped without drawing anything.
        if (!cache_icon(key, index, device_size))
            return;
        found = m_icons.find(key);
    }
    const cached_icon at = found->second;
    const int icon_atlas_size = icon_atlas_base * icon_scale(m_pixel_ratio);
    const float u0 = static_cast<float>(at.x) / icon_atlas_size;
    const float u1 = static_cast<float>(at.x + at.size) / icon_atlas_size;
    const float v0 = static_cast<float>(at.y) / icon_atlas_size;
    const float v1 = static_cast<float>(at.y + at.size) / icon_atlas_size;
    // The quad is in canvas pixels but the atlas square in device pixels: at a ratio of 2, a small
    // icon's 16 pixel quad shows a 32 pixel square.
    const vertex v[6] = {
        make_vertex(x, y, c, u0, v0),           make_vertex(x + size, y, c, u1, v0),
        make_vertex(x + size, y + size, c, u1, v1), make_vertex(x, y + size, c, u0, v1),
        make_vertex(x, y, c, u0, v0),           make_vertex(x + size, y + size, c, u1, v1),
    };
    // The glyph shader is not the texture shader, so icons are always drawn blended, even in an
    // opaque colour.
    draw_vertices(m_icon_atlas, v, 6, pixel_shader::glyph);
}

void canvas::draw_text(std::string_view text, const pix::recti& r, int kind, int alignment, const color& c)
{
    if (!is_visible(c))
        return;
    font(kind).draw(*this, text, r, c, alignment);
}

pix::sizei canvas::measure_text(std::string_view text, pix::sizei box, int kind, int alignment)
{
    const auto units = ui::decode_code_points(text, ui::max_drawn_code_points);
    // Measures from the metrics of the kind alone, without the glyph-atlas font or the device.
    // Only the box's width matters; its height is ignored.
    return ui::layout_text(ui::metrics_for(kind), units, alignment, box.cx);
}

}  // namespace render

