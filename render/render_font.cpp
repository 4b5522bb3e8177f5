// render/render_font.cpp: glyph atlases and the quads of a text.
#include "render/render_font.h"

#include "render/canvas.h"
#include "render/code_points.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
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
    quad_sink(canvas& target, pixel_shader shader) : m_target(target), m_shader(shader) {}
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
            m_target.add_vertices(m_texture, m_shader, m_vertices, m_count);
        m_count = 0;
    }

private:
    canvas& m_target;
    pixel_shader m_shader;
    std::shared_ptr<gpu_texture> m_texture;
    vertex m_vertices[vertices_per_append];
    int m_count = 0;
};

// True when a cell of `size` fits `a` at its write position or on the
// next row (rows are one cell high).
template <typename atlas_t>
bool fits(const atlas_t& a, pix::sizei size)
{
    if (a.x + size.cx <= a.size && a.y + size.cy <= a.size)
        return true;
    return size.cx <= a.size && a.y + 2 * size.cy <= a.size;
}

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
    m_glyph_atlas = {};
    m_lines = {nullptr, 0, 0, 0, 1, texture_format::bgra};
    m_device = nullptr;
    m_margin = 0;
    m_line_height = 0;
    m_ascent = 0;
}

void render_font::measure_line_height()
{
    m_line_height = ui::metrics_for(m_kind).line_height();
    m_ascent = QFontMetrics(ui::get_font(m_kind)).ascent();
    m_margin = glyph_margin;
}

bool render_font::create_atlas(atlas_kind kind, int size)
{
    atlas& a = atlas_of(kind);
    auto made = m_device->create_texture(size, size, a.format, nullptr, 0);
    if (!made)
        return false;
    a.texture = std::move(made);
    a.size = size;
    a.x = 0;
    a.y = 0;
    ++a.generation;
    return true;
}

std::optional<pix::recti> render_font::place_cell(atlas_kind kind, pix::sizei size, int largest)
{
    atlas& a = atlas_of(kind);
    if (size.cx > largest || size.cy > largest)
        return std::nullopt;
    if (a.size < a.x + size.cx) {
        a.y += size.cy;
        a.x = 0;
    }
    while (a.size < a.y + size.cy || a.size < size.cx) {
        if (!create_atlas(kind, std::min(largest, std::max(a.size * 2, 1))))
            return std::nullopt;
    }
    const pix::recti cell{a.x, a.y, a.x + size.cx, a.y + size.cy};
    a.x += size.cx;
    return cell;
}

int render_font::font_id(const QRawFont& font)
{
    const auto [at, added] = m_font_ids.emplace(identity_of(font), static_cast<int>(m_raw_fonts.size()));
    if (added)
        m_raw_fonts.push_back(font);
    return at->second;
}

const render_font::shaped_line& render_font::shape(std::u32string_view line)
{
    return shaped_entry(line);
}

render_font::shaped_line& render_font::shaped_entry(std::u32string_view line)
{
    if (const auto found = m_shaped.find(line); found != m_shaped.end())
        return found->second;
    const std::u32string text(line);
    if (m_shaped.size() >= max_shaped_lines)
        m_shaped.clear();
    if (m_line_height == 0)
        measure_line_height();

    shaped_line shaped;
    QTextLayout layout(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())),
                       ui::get_font(m_kind));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // The user interface's direction, as its text fields lay text out: a
    // line that starts with Hebrew or Arabic keeps its Latin parts where
    // they are read ("תמונה.jpg", not "jpg.תמונה").
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine one = layout.createLine();
    if (one.isValid())
        one.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double baseline = one.isValid() ? one.ascent() : 0;
    float left = 0, right = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const int id = font_id(run.rawFont());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            const std::uint64_t key = glyph_key(id, indexes[i]);
            const glyph_box box = box_of(key);
            if (box.width <= 0)
                continue;  // a blank
            const auto pen = static_cast<float>(positions[i].x());
            const shaped_glyph g{key, pen + static_cast<float>(box.left),
                                 static_cast<float>(positions[i].y() - baseline), pen,
                                 static_cast<float>(box.width)};
            left = shaped.glyphs.empty() ? g.x : std::min(left, g.x);
            right = shaped.glyphs.empty() ? g.x + g.width : std::max(right, g.x + g.width);
            shaped.last_x = shaped.glyphs.empty() ? g.x : std::max(shaped.last_x, g.x);
            shaped.glyphs.push_back(g);
        }
    }
    shaped.left = static_cast<int>(std::floor(left));
    shaped.right = static_cast<int>(std::ceil(right));
    shaped.generation = 0;  // not in the line atlas yet
    return m_shaped.emplace(text, std::move(shaped)).first->second;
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

namespace {

// The alpha channel of `image`, one byte a pixel, rows packed.
std::vector<std::uint8_t> coverage_of(const QImage& image)
{
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = coverage.data() + static_cast<std::size_t>(y) * image.width();
        for (int x = 0; x < image.width(); ++x)
            out[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
    return coverage;
}

}  // namespace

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
    return coverage_of(image);
}

QImage render_font::rasterise_line(const shaped_line& line, pix::sizei size) const
{
    QImage image(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        // One run per font, in the order the glyphs come.
        std::map<int, std::pair<QList<quint32>, QList<QPointF>>> runs;
        for (const shaped_glyph& g : line.glyphs) {
            auto& [indexes, positions] = runs[font_of(g.key)];
            indexes.push_back(index_of(g.key));
            positions.push_back(QPointF(g.pen - line.left, m_ascent + g.y));
        }
        for (const auto& [font, glyphs] : runs) {
            QGlyphRun run;
            run.setRawFont(m_raw_fonts[static_cast<std::size_t>(font)]);
            run.setGlyphIndexes(glyphs.first);
            run.setPositions(glyphs.second);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    // White with the coverage as alpha, 4 bytes a pixel in the order blue,
    // green, red, alpha: the texture shader then draws it in the vertex colour.
    return image.convertToFormat(QImage::Format_ARGB32);
}

render_font::glyph_cell render_font::glyph(std::uint64_t key)
{
    if (!m_device)
        return {};
    if (m_line_height == 0)
        measure_line_height();
    if (!m_glyph_atlas.texture && !create_atlas(atlas_kind::glyphs, first_atlas_size))
        return {};
    if (const auto found = m_glyphs.find(key); found != m_glyphs.end())
        return {found->second, m_glyph_atlas.texture};
    if (static_cast<std::size_t>(font_of(key)) >= m_raw_fonts.size() || m_line_height <= 0)
        return {};

    const glyph_box box = box_of(key);
    if (box.width <= 0)
        return {};
    pix::sizei size;
    const auto coverage = rasterise(key, box, size);
    const std::uint64_t generation = m_glyph_atlas.generation;
    const bool full = m_glyph_atlas.size >= max_atlas_size && !fits(m_glyph_atlas, size);
    const std::optional<pix::recti> placed = full ? std::nullopt : place_cell(atlas_kind::glyphs, size, max_atlas_size);
    if (!placed) {
        // Full at its largest size: draw this glyph from its own texture.
        auto own = m_device->create_texture(size.cx, size.cy, texture_format::alpha8, coverage.data(), size.cx);
        return {pix::recti{0, 0, size.cx, size.cy}, std::move(own)};
    }
    if (m_glyph_atlas.generation != generation)
        m_glyphs.clear();  // made again larger: the cached cells are gone
    const pix::recti cell = *placed;
    m_device->update_texture(*m_glyph_atlas.texture, cell.left, cell.top, size.cx, size.cy, coverage.data(),
                             size.cx);
    m_glyphs.emplace(key, cell);
    return {cell, m_glyph_atlas.texture};
}

namespace {

// The smallest box holding every pixel of `image` (ARGB32) with alpha;
// empty when there is none.
pix::recti ink_box(const QImage& image)
{
    pix::recti box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box.left < box.right ? box : pix::recti{};
}

}  // namespace

void render_font::place_line(shaped_line& line)
{
    if (line.generation == m_lines.generation && m_lines.texture)
        return;
    if (!m_device || line.glyphs.empty() || m_line_height <= 0)
        return;
    const int row = static_cast<int>(std::ceil(m_line_height * m_ratio));
    const pix::sizei full{static_cast<int>(std::ceil((line.right - line.left) * m_ratio)), row};
    if (full.cx <= 0 || full.cx > max_line_atlas_size)
        return;
    if (!m_lines.texture && !create_atlas(atlas_kind::lines, first_line_atlas_size))
        return;
    // Only the inked part is kept: less to blend on every frame.
    const QImage pixels = rasterise_line(line, full);
    line.ink = ink_box(pixels);
    const pix::sizei size{line.ink.width(), row};
    // Full at its largest size: start afresh (rule 2).
    if (m_lines.size >= max_line_atlas_size && !fits(m_lines, size) && !create_atlas(atlas_kind::lines, max_line_atlas_size))
        return;
    const std::optional<pix::recti> placed = place_cell(atlas_kind::lines, size, max_line_atlas_size);
    if (!placed)
        return;
    pix::recti cell = *placed;
    cell.right = cell.left + line.ink.width();
    cell.bottom = cell.top + line.ink.height();
    if (!cell.is_empty()) {
        const auto* first = pixels.constBits() + line.ink.top * pixels.bytesPerLine() + line.ink.left * 4;
        m_device->update_texture(*m_lines.texture, cell.left, cell.top, cell.width(), cell.height(), first,
                                 static_cast<int>(pixels.bytesPerLine()));
    }
    line.cell = cell;
    line.generation = m_lines.generation;
}

void render_font::draw_glyphs(canvas& target, const shaped_line& line, float x0, float y, const color& k, bool cut)
{
    const float sx = 1.0f / static_cast<float>(target.width());
    const float sy = 1.0f / static_cast<float>(target.height());
    const float ratio = static_cast<float>(m_ratio);
    const color k0 = k.with_alpha(0);
    quad_sink sink(target, pixel_shader::glyph);
    for (const shaped_glyph& sg : line.glyphs) {
        const glyph_cell g = glyph(sg.key);
        if (!g.texture || g.cell.width() <= 0)
            continue;
        const float pen = x0 + sg.x;
        const float top = y + sg.y;
        const float cw = static_cast<float>(g.cell.width()) / ratio;
        const float ch = static_cast<float>(g.cell.height()) / ratio;
        const float tw = 1.0f / static_cast<float>(g.texture->width());
        const float th = 1.0f / static_cast<float>(g.texture->height());
        const float u0 = g.cell.left * tw, u1 = g.cell.right * tw;
        const float v0 = g.cell.top * th, v1 = g.cell.bottom * th;
        const color& right = cut && sg.x == line.last_x ? k0 : k;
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

namespace {

// Where a drawn line starts and which of its characters it keeps.
struct placed_line {
    int x0 = 0, y = 0, start = 0, end = 0;
    bool cut = false;
};

// The lines of `spans` (of `units`, with `advances`) that fit in `r`, each
// `line` pixels high, placed by `alignment`; a line wider than `r` is cut
// before its first character that overflows, and before trailing line
// breaks.
std::vector<placed_line> place_lines(const std::u32string& units, const std::vector<int>& advances,
                                     const std::vector<ui::line_span>& spans, const pix::recti& r, int alignment,
                                     int line)
{
    std::vector<placed_line> placed;
    for (std::size_t n = 0; n < spans.size(); ++n) {
        const ui::line_span& span = spans[n];
        int x0 = r.left;
        int y = r.top + static_cast<int>(n) * line;
        if (y + line > r.bottom)
            break;
        const int p = advance_before(advances, span.start);
        const int span_width = advance_before(advances, span.end) - p;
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
            if (advances[i] - p > room) {
                end = i;
                break;
            }
        }
        while (end > span.start && units[end - 1] == U'\n')
            --end;
        placed.push_back({x0, y, span.start, end, end < span.end});
    }
    return placed;
}

// Copies shaped lines from the line atlas `texture` (1 / its side `t`) onto
// a target of 1 / `sx` by 1 / `sy` pixels at the device pixel `ratio`.
struct line_copy {
    quad_sink& sink;
    const std::shared_ptr<gpu_texture>& texture;
    float t;
    float ratio;
    float sx;
    float sy;

    // Adds the quads of the line `s` placed at `pl` in the colour `k`; a cut
    // line's last glyph cell fades to transparent rightward.
    void add_line(const render_font::shaped_line& s, const placed_line& pl, const color& k) const
    {
        // On whole device pixels, so that the line is copied, not resampled.
        const float left = (std::round((pl.x0 + s.left) * ratio) + static_cast<float>(s.ink.left)) / ratio;
        const float top = (std::round(pl.y * ratio) + static_cast<float>(s.ink.top)) / ratio;
        const float w = static_cast<float>(s.cell.width()) / ratio;
        if (!pl.cut) {
            add(s, left, top, 0, w, k, k);
            return;
        }
        const float fade =
            std::clamp((s.last_x - static_cast<float>(s.left)) - static_cast<float>(s.ink.left) / ratio, 0.0f, w);
        if (fade > 0)
            add(s, left, top, 0, fade, k, k);
        add(s, left, top, fade, w, k, k.with_alpha(0));
    }

    // A quad of `s` from x = a to x = b (logical pixels from the cell's
    // left), its left edge in `ca` and its right one in `cb`.
    void add(const render_font::shaped_line& s, float left, float top, float a, float b, const color& ca,
             const color& cb) const
    {
        const float h = static_cast<float>(s.cell.height()) / ratio;
        const float v0 = s.cell.top * t, v1 = s.cell.bottom * t;
        const float u0 = (s.cell.left + a * ratio) * t, u1 = (s.cell.left + b * ratio) * t;
        const auto at = [&](float x, float yy, float u, float v, const color& c) {
            return vertex{x * sx, yy * sy, 0, u, v, c.r, c.g, c.b, c.a};
        };
        const vertex quad[6] = {
            at(left + a, top + h, u0, v1, ca),  at(left + a, top, u0, v0, ca),
            at(left + b, top + h, u1, v1, cb),  at(left + b, top, u1, v0, cb),
            at(left + b, top + h, u1, v1, cb),  at(left + a, top, u0, v0, ca),
        };
        sink.add(texture, quad);
    }
};

}  // namespace

void render_font::draw(canvas& target, std::string_view text, const pix::recti& r, const color& k, int alignment)
{
    const auto units = ui::decode_code_points(text, ui::max_drawn_code_points);
    const int count = static_cast<int>(units.size());
    if (count == 0 || !m_device || target.width() <= 0 || target.height() <= 0)
        return;

    ui::font_metrics& metrics = ui::metrics_for(m_kind);
    ui::text_advances(metrics, units, unbounded_width, m_advances);
    const int line = metrics.line_height();
    std::vector<ui::line_span> spans;
    if (ui::is_wrapped(alignment))
        spans = ui::break_lines(units, m_advances, r.width());
    else
        spans.push_back({0, count, m_advances.back()});

    const std::vector<placed_line> placed = place_lines(units, m_advances, spans, r, alignment, line);

    // Shape every line and put it into the line atlas first, so that atlas
    // growth happens before any cell is used; a growth empties the atlas,
    // so repeat until stable.
    // The cache is emptied now if these lines would overflow it, never
    // while this draw holds its entries.
    if (m_shaped.size() + placed.size() > max_shaped_lines)
        m_shaped.clear();
    std::vector<shaped_line*> shaped;
    shaped.reserve(placed.size());
    for (const placed_line& pl : placed)
        shaped.push_back(&shaped_entry(std::u32string_view(units).substr(pl.start, pl.end - pl.start)));
    for (int pass = 0; pass < 3; ++pass) {
        const std::uint64_t generation = m_lines.generation;
        for (shaped_line* s : shaped)
            place_line(*s);
        if (m_lines.generation == generation)
            break;
    }

    const float sx = 1.0f / static_cast<float>(target.width());
    const float sy = 1.0f / static_cast<float>(target.height());
    const float ratio = static_cast<float>(m_ratio);
    quad_sink sink(target, pixel_shader::texture);
    for (std::size_t n = 0; n < placed.size(); ++n) {
        const placed_line& pl = placed[n];
        shaped_line& s = *shaped[n];
        if (s.glyphs.empty())
            continue;
        if (s.generation != m_lines.generation || !m_lines.texture) {
            sink.flush();
            draw_glyphs(target, s, static_cast<float>(pl.x0), static_cast<float>(pl.y), k, pl.cut);
            continue;
        }
        if (s.cell.is_empty())
            continue;  // no ink
        const line_copy copy{sink, m_lines.texture, 1.0f / static_cast<float>(m_lines.size), ratio, sx, sy};
        copy.add_line(s, pl, k);
    }
}

}  // namespace render
