// render/render_font.cpp: glyph atlases and the quads of a text.
#include "render/render_font.h"

#include "render/canvas.h"
#include "render/code_points.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace render {
namespace {

constexpr int unbounded_width = 1'000'000;
constexpr int vertices_per_append = 384;  // 64 glyphs

// Collects glyph quads and appends them to the canvas in groups that share
// one texture, at most vertices_per_append at a time.
class quad_sink {
public:
    explicit quad_sink(canvas& target) : m_target(target) {}
    ~quad_sink() { flush(); }

    void add(const std::shared_ptr<gpu_texture>& texture, const vertex (&quad)[6])
    {
        if (texture != m_texture || m_count + 6 > vertices_per_append)
            flush();
        m_texture = texture;
        std::copy(std::begin(quad), std::end(quad), m_vertices + m_count);
        m_count += 6;
    }

    void flush()
    {
        if (m_count > 0)
            m_target.add_vertices(m_texture, pixel_shader::glyph, m_vertices, m_count);
        m_count = 0;
    }

private:
    canvas& m_target;
    std::shared_ptr<gpu_texture> m_texture;
    vertex m_vertices[vertices_per_append];
    int m_count = 0;
};

int advance_before(const std::vector<int>& advances, int index)
{
    return index > 0 ? advances[index - 1] : 0;
}

}  // namespace

render_font::~render_font()
{
    reset();
}

void render_font::attach(gpu_backend_i* device, int kind)
{
    m_device = device;
    m_kind = kind;
}

void render_font::reset()
{
    m_glyphs.clear();
    m_atlas.reset();
    m_device = nullptr;
    m_margin = 0;
    m_atlas_size = 0;
    m_line_height = 0;
    m_x = 0;
    m_y = 0;
}

void render_font::measure_line_height()
{
    m_line_height = ui::metrics_for(m_kind).line_height();
    m_margin = glyph_margin;
}

bool render_font::create_atlas(int size)
{
    auto made = m_device->create_texture(size, size, texture_format::alpha8, nullptr, 0);
    if (!made)
        return false;
    m_atlas = std::move(made);
    m_atlas_size = size;
    m_x = 0;
    m_y = 0;
    return true;
}

std::vector<std::uint8_t> render_font::rasterise(char32_t c, int w) const
{
    const int h = m_line_height;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const QFont& font = ui::get_font(m_kind);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(m_margin, QFontMetrics(font).ascent()), QString::fromUcs4(&c, 1));
    }
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            coverage[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    return coverage;
}

render_font::glyph_cell render_font::glyph(char32_t c)
{
    if (!m_device)
        return {};
    if (m_line_height == 0)
        measure_line_height();
    if (!m_atlas && !create_atlas(first_atlas_size))
        return {};
    if (const auto found = m_glyphs.find(c); found != m_glyphs.end())
        return {found->second, m_atlas};

    const int advance = ui::metrics_for(m_kind).advance(c);
    if (advance <= 0 || m_line_height <= 0)
        return {};
    const int w = advance + 2 * m_margin;
    const int h = m_line_height;
    if (m_atlas_size < m_x + w) {
        m_y += h;
        m_x = 0;
    }
    while (m_atlas_size < m_y + h || m_atlas_size < w) {
        if (m_atlas_size >= max_atlas_size) {
            // Full at its largest size: draw this glyph from its own texture.
            const auto coverage = rasterise(c, w);
            auto own = m_device->create_texture(w, h, texture_format::alpha8, coverage.data(), w);
            return {recti{0, 0, w, h}, std::move(own)};
        }
        m_glyphs.clear();
        if (!create_atlas(m_atlas_size * 2))
            return {};
    }
    const auto coverage = rasterise(c, w);
    m_device->update_texture(*m_atlas, m_x, m_y, w, h, coverage.data(), w);
    const recti cell{m_x, m_y, m_x + w, m_y + h};
    m_glyphs.emplace(c, cell);
    m_x += w;
    return {cell, m_atlas};
}

void render_font::draw(canvas& target, std::string_view text, const recti& r, const color& k, int alignment)
{
    const auto units = ui::decode_code_points(text, ui::max_drawn_code_points);
    const int count = static_cast<int>(units.size());
    if (count == 0 || !m_device || target.width() <= 0 || target.height() <= 0)
        return;
    const color k0 = k.with_alpha(0);

    // Rasterise every glyph first, so that atlas growth happens before any
    // cell is used; a growth empties the atlas, so repeat until stable.
    for (int pass = 0; pass < 3; ++pass) {
        const auto atlas_before = m_atlas;
        for (const char32_t c : units)
            glyph(c);
        if (m_atlas == atlas_before)
            break;
    }

    ui::font_metrics& metrics = ui::metrics_for(m_kind);
    ui::text_advances(metrics, units, unbounded_width, m_advances);
    const int line = metrics.line_height();
    std::vector<ui::line_span> spans;
    if (ui::is_wrapped(alignment))
        spans = ui::break_lines(units, m_advances, r.width());
    else
        spans.push_back({0, count, m_advances.back()});

    const float sx = 1.0f / static_cast<float>(target.width());
    const float sy = 1.0f / static_cast<float>(target.height());
    quad_sink sink(target);
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const ui::line_span& span = spans[n];
        int x0 = r.left - m_margin;
        int y = r.top + static_cast<int>(n) * line;
        if (y + line > r.bottom)
            break;
        const int p = advance_before(m_advances, span.start);
        const int span_width = advance_before(m_advances, span.end) - p;
        const int room = r.width();
        switch (alignment) {
        case ui::align_left: y += (r.height() - line) / 2; break;
        case ui::align_center:
            x0 += std::max(0, (room - span_width) / 2);
            y += std::max(0, (r.height() - line) / 2);
            break;
        case ui::align_right:
            x0 += std::max(0, room - span_width);
            y += std::max(0, (r.height() - line) / 2);
            break;
        case ui::align_wrap_center: x0 += std::max(0, (room - span_width) / 2); break;
        default: break;
        }
        // Cut before the first character that overflows; the one before it fades.
        int end = span.end;
        int fading = -1;
        for (int i = span.start; i < span.end; ++i) {
            if (m_advances[i] - p > room) {
                end = i;
                fading = i - 1;
                break;
            }
        }
        for (int j = span.start; j < end; ++j) {
            if (units[j] == U' ')
                continue;
            const glyph_cell g = glyph(units[j]);
            if (!g.texture || g.cell.width() <= 0)
                continue;
            const float pen = static_cast<float>(advance_before(m_advances, j) - p + x0);
            const float top = static_cast<float>(y);
            const float cw = static_cast<float>(g.cell.width());
            const float ch = static_cast<float>(g.cell.height());
            const float tw = 1.0f / static_cast<float>(g.texture->width());
            const float th = 1.0f / static_cast<float>(g.texture->height());
            const float u0 = g.cell.left * tw, u1 = g.cell.right * tw;
            const float v0 = g.cell.top * th, v1 = g.cell.bottom * th;
            const color& right = j == fading ? k0 : k;
            const auto at = [&](float x, float yy, float u, float v, const color& c) {
                return vertex{x * sx, yy * sy, 0, u, v, c.r, c.g, c.b, c.a};
            };
            const vertex quad[6] = {
                at(pen, top + ch, u0, v1, k),          at(pen, top, u0, v0, k),
                at(pen + cw, top + ch, u1, v1, right), at(pen + cw, top, u1, v0, right),
                at(pen + cw, top + ch, u1, v1, right), at(pen, top, u0, v0, k),
            };
            sink.add(g.texture, quad);
        }
    }
}

}  // namespace render
