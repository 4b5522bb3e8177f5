// render/render_font.cpp: glyph atlases and the quads of a text.
#include "render/render_font.h"

#include "render/canvas.h"
#include "render/code_points.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

std::uint64_t glyph_key(int font, quint32 index)
{
    return (static_cast<std::uint64_t>(font) << 32) | index;
}

int font_of(std::uint64_t key)
{
    return static_cast<int>(key >> 32);
}

quint32 index_of(std::uint64_t key)
{
    return static_cast<quint32>(key & 0xFFFFFFFFu);
}

// What tells two raw fonts apart: family, style, weight and size.
std::string identity_of(const QRawFont& font)
{
    return (font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
            QString::number(font.weight()) + QLatin1Char('|') + QString::number(font.pixelSize()))
        .toStdString();
}

}  // namespace

render_font::~render_font()
{
    reset();
}

void render_font::attach(gpu_backend_i* device, int kind, double pixel_ratio)
{
    m_device = device;
    m_kind = kind;
    m_ratio = pixel_ratio >= 1 ? pixel_ratio : 1;
}

void render_font::reset()
{
    m_glyphs.clear();
    m_shaped.clear();
    m_raw_fonts.clear();
    m_font_ids.clear();
    m_atlas.reset();
    m_device = nullptr;
    m_margin = 0;
    m_atlas_size = 0;
    m_line_height = 0;
    m_ascent = 0;
    m_x = 0;
    m_y = 0;
}

void render_font::measure_line_height()
{
    m_line_height = ui::metrics_for(m_kind).line_height();
    m_ascent = QFontMetrics(ui::get_font(m_kind)).ascent();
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

int render_font::font_id(const QRawFont& font)
{
    const auto [at, added] = m_font_ids.emplace(identity_of(font), static_cast<int>(m_raw_fonts.size()));
    if (added)
        m_raw_fonts.push_back(font);
    return at->second;
}

const std::vector<render_font::shaped_glyph>& render_font::shape(std::u32string_view line)
{
    if (const auto found = m_shaped.find(line); found != m_shaped.end())
        return found->second;
    const std::u32string text(line);
    if (m_shaped.size() >= max_shaped_lines)
        m_shaped.clear();
    if (m_line_height == 0)
        measure_line_height();

    std::vector<shaped_glyph> glyphs;
    QTextLayout layout(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())),
                       ui::get_font(m_kind));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine one = layout.createLine();
    if (one.isValid())
        one.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double baseline = one.isValid() ? one.ascent() : 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const int id = font_id(run.rawFont());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const std::uint64_t key = glyph_key(id, indexes[i]);
            const glyph_box box = box_of(key);
            if (box.width <= 0)
                continue;  // a blank
            glyphs.push_back({key, static_cast<float>(positions[i].x() + box.left),
                              static_cast<float>(positions[i].y() - baseline)});
        }
    }
    return m_shaped.emplace(text, std::move(glyphs)).first->second;
}

render_font::glyph_box render_font::box_of(std::uint64_t key) const
{
    const QRawFont& font = m_raw_fonts[static_cast<std::size_t>(font_of(key))];
    const QRectF ink = font.boundingRect(index_of(key));
    if (ink.width() <= 0 || ink.height() <= 0)
        return {};  // a blank: nothing to draw
    const QList<QPointF> advance = font.advancesForGlyphIndexes(QList<quint32>{index_of(key)});
    const double pen = advance.isEmpty() ? 0 : advance.front().x();
    const int left = std::min(0, static_cast<int>(std::floor(ink.left()))) - m_margin;
    const int right = std::max(static_cast<int>(std::lround(pen)), static_cast<int>(std::ceil(ink.right()))) + m_margin;
    return {left, right - left};
}

std::vector<std::uint8_t> render_font::rasterise(std::uint64_t key, const glyph_box& box, pix::sizei& size) const
{
    size = {static_cast<int>(std::ceil(box.width * m_ratio)), static_cast<int>(std::ceil(m_line_height * m_ratio))};
    QImage image(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(m_raw_fonts[static_cast<std::size_t>(font_of(key))]);
        run.setGlyphIndexes({index_of(key)});
        run.setPositions({QPointF(-box.left, m_ascent)});
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(size.cx) * size.cy);
    for (int y = 0; y < size.cy; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size.cx; ++x)
            coverage[static_cast<std::size_t>(y) * size.cx + x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    return coverage;
}

render_font::glyph_cell render_font::glyph(std::uint64_t key)
{
    if (!m_device)
        return {};
    if (m_line_height == 0)
        measure_line_height();
    if (!m_atlas && !create_atlas(first_atlas_size))
        return {};
    if (const auto found = m_glyphs.find(key); found != m_glyphs.end())
        return {found->second, m_atlas};
    if (static_cast<std::size_t>(font_of(key)) >= m_raw_fonts.size() || m_line_height <= 0)
        return {};

    const glyph_box box = box_of(key);
    if (box.width <= 0)
        return {};
    const int w = static_cast<int>(std::ceil(box.width * m_ratio));
    const int h = static_cast<int>(std::ceil(m_line_height * m_ratio));
    if (m_atlas_size < m_x + w) {
        m_y += h;
        m_x = 0;
    }
    while (m_atlas_size < m_y + h || m_atlas_size < w) {
        if (m_atlas_size >= max_atlas_size) {
            // Full at its largest size: draw this glyph from its own texture.
            pix::sizei size;
            const auto coverage = rasterise(key, box, size);
            auto own = m_device->create_texture(size.cx, size.cy, texture_format::alpha8, coverage.data(), size.cx);
            return {pix::recti{0, 0, size.cx, size.cy}, std::move(own)};
        }
        m_glyphs.clear();
        if (!create_atlas(m_atlas_size * 2))
            return {};
    }
    pix::sizei size;
    const auto coverage = rasterise(key, box, size);
    m_device->update_texture(*m_atlas, m_x, m_y, size.cx, size.cy, coverage.data(), size.cx);
    const pix::recti cell{m_x, m_y, m_x + size.cx, m_y + size.cy};
    m_glyphs.emplace(key, cell);
    m_x += size.cx;
    return {cell, m_atlas};
}

void render_font::draw(canvas& target, std::string_view text, const pix::recti& r, const color& k, int alignment)
{
    const auto units = ui::decode_code_points(text, ui::max_drawn_code_points);
    const int count = static_cast<int>(units.size());
    if (count == 0 || !m_device || target.width() <= 0 || target.height() <= 0)
        return;
    const color k0 = k.with_alpha(0);

    ui::font_metrics& metrics = ui::metrics_for(m_kind);
    ui::text_advances(metrics, units, unbounded_width, m_advances);
    const int line = metrics.line_height();
    std::vector<ui::line_span> spans;
    if (ui::is_wrapped(alignment))
        spans = ui::break_lines(units, m_advances, r.width());
    else
        spans.push_back({0, count, m_advances.back()});

    // Where each drawn line starts and which of its characters it keeps.
    struct placed_line {
        int x0 = 0, y = 0, start = 0, end = 0;
        bool cut = false;
    };
    std::vector<placed_line> placed;
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const ui::line_span& span = spans[n];
        int x0 = r.left;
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
        // Cut before the first character that overflows; the glyph drawn
        // last on the right then fades.
        int end = span.end;
        for (int i = span.start; i < span.end; ++i) {
            if (m_advances[i] - p > room) {
                end = i;
                break;
            }
        }
        while (end > span.start && units[end - 1] == U'\n')
            --end;
        placed.push_back({x0, y, span.start, end, end < span.end});
    }

    // Shape every line and rasterise every glyph first, so that atlas
    // growth happens before any cell is used; a growth empties the atlas,
    // so repeat until stable.
    std::vector<const std::vector<shaped_glyph>*> shaped;
    shaped.reserve(placed.size());
    for (const placed_line& pl : placed)
        shaped.push_back(&shape(std::u32string_view(units).substr(pl.start, pl.end - pl.start)));
    for (int pass = 0; pass < 3; ++pass) {
        const auto atlas_before = m_atlas;
        for (const auto* glyphs : shaped)
            for (const shaped_glyph& g : *glyphs)
                glyph(g.key);
        if (m_atlas == atlas_before)
            break;
    }

    const float sx = 1.0f / static_cast<float>(target.width());
    const float sy = 1.0f / static_cast<float>(target.height());
    const float ratio = static_cast<float>(m_ratio);
    quad_sink sink(target);
    for (std::size_t n = 0; n < placed.size(); ++n) {
        const placed_line& pl = placed[n];
        const std::vector<shaped_glyph>& glyphs = *shaped[n];
        float rightmost = -1e9f;
        if (pl.cut)
            for (const shaped_glyph& g : glyphs)
                rightmost = std::max(rightmost, g.x);
        for (const shaped_glyph& sg : glyphs) {
            const glyph_cell g = glyph(sg.key);
            if (!g.texture || g.cell.width() <= 0)
                continue;
            const float pen = static_cast<float>(pl.x0) + sg.x;
            const float top = static_cast<float>(pl.y) + sg.y;
            const float cw = static_cast<float>(g.cell.width()) / ratio;
            const float ch = static_cast<float>(g.cell.height()) / ratio;
            const float tw = 1.0f / static_cast<float>(g.texture->width());
            const float th = 1.0f / static_cast<float>(g.texture->height());
            const float u0 = g.cell.left * tw, u1 = g.cell.right * tw;
            const float v0 = g.cell.top * th, v1 = g.cell.bottom * th;
            const color& right = pl.cut && sg.x == rightmost ? k0 : k;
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
