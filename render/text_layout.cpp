// render/text_layout.cpp: advances, line breaking, measuring and drawing.
#include "render/text_layout.h"

#include "render/code_points.h"
#include "render/colors.h"
#include "render/resource_cache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ui {
namespace {

// Turns text into pen positions: UTF-8 becomes code points, text_advances sums their widths from a
// per-font table, break_lines cuts the sums into spans, and draw_text places the spans with Qt.
// layout_text runs the same steps without drawing, so measuring and drawing break lines alike. The
// tables live in one static cache filled by metrics_for; a reference from it is valid until
// clear_metrics_cache, so it must not be held across a change of text size.
constexpr int unbounded_width = 1'000'000;
// The widest advance kept, 64ths of a pixel (0xFFFF pixels).
constexpr int max_fine_advance = 0xFFFF * 64;

bool is_blank(char32_t c)
{
    // A line feed is left out, since break_lines skips blanks after a break and would then lose
    // empty lines.
    return c == U' ' || c == U'\t';
}

// The advance sum before index `end` (clamped to the text).
int sum_before(std::span<const int> advances, int end)
{
    const int last = std::min<int>(end, static_cast<int>(advances.size()));
    return last > 0 ? advances[last - 1] : 0;
}

std::map<int, std::unique_ptr<font_metrics>>& metrics_cache()
{
    static std::map<int, std::unique_ptr<font_metrics>> cache;
    return cache;
}

QString one_character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

}  // namespace

int font_advances::advance(char32_t c) const
{
    return std::max(0, m_metrics.horizontalAdvance(one_character(c)));
}

int font_advances::fine_advance(char32_t c) const
{
    return std::max(0, static_cast<int>(std::lround(m_fine.horizontalAdvance(one_character(c)) * 64)));
}

int font_advances::line_height() const
{
    return m_metrics.ascent() + m_metrics.descent();
}

font_metrics::font_metrics(std::unique_ptr<advance_source_i> source) : m_source(std::move(source))
{
    m_line_height = m_source->line_height();
    for (char32_t c = 32; c < 128; ++c)
        m_ascii[c - 32] = std::clamp(m_source->fine_advance(c), 0, max_fine_advance);
}

int font_metrics::fine_advance(char32_t c)
{
    if (c >= 32 && c < 128)
        return m_ascii[c - 32];
    const auto it = m_measured.find(c);
    if (it != m_measured.end())
        return it->second;
    const int width = std::clamp(m_source->fine_advance(c), 0, max_fine_advance);
    m_measured.emplace(c, width);
    return width;
}

font_metrics& metrics_for(int kind)
{
    auto& slot = metrics_cache()[kind];
    if (!slot)
        slot = std::make_unique<font_metrics>(std::make_unique<font_advances>(get_font(kind)));
    return *slot;
}

void clear_metrics_cache()
{
    metrics_cache().clear();
}

text_fit text_advances(font_metrics& metrics, std::u32string_view text, int max_width,
                       std::vector<int>& advances)
{
    advances.assign(text.size(), 0);
    text_fit result;
    result.fit = static_cast<int>(text.size());
    // Kept in 64 bits: at the widest advance kept, 513 characters already pass the range of int.
    std::int64_t fine_sum = 0;
    int sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        fine_sum += metrics.fine_advance(text[i]);
        // Rounding up the running sum rather than its parts keeps the error below one pixel: three
        // characters of 467/64 pixels (about 7.3) give 8, 15 and 22, not 24.
        sum = static_cast<int>(std::min<std::int64_t>((fine_sum + 63) / 64, std::numeric_limits<int>::max()));
        advances[i] = sum;
        if (sum > max_width) {
            result.fit = static_cast<int>(i);
            break;
        }
    }
    result.size = {std::min(max_width, sum), metrics.line_height()};
    return result;
}

// Walks the text with offset as the sum before the current line. Take "ab cd" at 10 pixels a
// character and width 35: the sum 40 at c overflows, the line ends at the blank (index 2), and the
// next starts at index 3 with offset 30. The spans are 0 to 2 and 3 to 5, both 20 wide.
std::vector<line_span> break_lines(std::u32string_view text, std::span<const int> advances, int width)
{
    std::vector<line_span> spans;
    const int n = static_cast<int>(std::min(text.size(), advances.size()));
    int start = 0;
    int offset = 0;
    int last_blank = -1;
    for (int i = 0; i < n;) {
        const char32_t c = text[i];
        // The first character of a line is exempt, so a line cut by overflow holds at least one
        // and the loop advances even when width is 0.
        const bool overflow = i > start && advances[i] - offset > width;
        const bool can_break = static_cast<int>(spans.size()) < max_lines - 1;
        if ((c == U'\n' || overflow) && can_break) {
            int end = i;
            // An overflowing blank ends the line where it stands; an overflowing letter sends its
            // whole word down, or is cut off here when the line has no blank after its first
            // character.
            if (c != U'\n' && !is_blank(c) && last_blank >= 0)
                end = last_blank;
            spans.push_back({start, end, 0});
            // After a line feed nothing is skipped: it stays as the new line's first character, so
            // an indent behind it survives.
            while (end < n && is_blank(text[end]))
                ++end;
            offset = sum_before(advances, end);
            start = end;
            last_blank = -1;
            // Steps past the new line's first character; looking again at a line feed there would
            // break at it until the lines run out.
            i = end + 1;
            continue;
        }
        if (i > start && is_blank(c))
            last_blank = i;
        ++i;
    }
    // When only blanks followed the last break, start equals n and they make no line of their own.
    if (start < n && static_cast<int>(spans.size()) < max_lines)
        spans.push_back({start, n, 0});
    for (auto& span : spans)
        span.width = sum_before(advances, span.end) - sum_before(advances, span.start);
    return spans;
}

pix::sizei layout_text(font_metrics& metrics, std::u32string_view text, int alignment, int width)
{
    if (text.empty())
        return {};
    std::vector<int> advances;
    if (!is_wrapped(alignment))
        return text_advances(metrics, text, width, advances).size;
    // The large limit keeps the sums running past width, because break_lines needs them to the end
    // of the text.
    text_advances(metrics, text, unbounded_width, advances);
    const auto spans = break_lines(text, advances, width);
    pix::sizei size;
    size.cx = advances.back();
    if (spans.size() > 1) {
        size.cx = 0;
        for (const auto& span : spans)
            size.cx = std::max(size.cx, span.width);
    }
    size.cy = static_cast<int>(spans.size()) * metrics.line_height() + 1;
    return size;
}

pix::sizei measure_text(std::string_view text, int kind, int alignment, int width)
{
    const auto units = decode_code_points(text, std::numeric_limits<std::size_t>::max());
    if (units.empty())
        return {};
    return layout_text(metrics_for(kind), units, alignment, width);
}

namespace {

// Draws characters [span.start, span.end) as one shaped run with the pen
// starting at x: Qt's layout puts right-to-left text in visual order, joins
// Arabic and places combining marks on their base. Line feeds are dropped.
// The layout measured the run as its characters' fractional advances added
// and rounded up (span.width), which the shaped run never exceeds while the
// font does not kern; a run wider all the same is narrowed to it, so that
// it never runs past the rectangle it was measured for and gets its last
// letters clipped.
void draw_span(QPainter& painter, std::u32string_view text, const line_span& span, int x, int baseline)
{
    int end = span.end;
    // An empty line between two line feeds is a span holding just a line feed: it draws nothing
    // but keeps its height in the block.
    while (end > span.start && text[end - 1] == U'\n')
        --end;
    if (end <= span.start)
        return;
    const std::u32string_view line = text.substr(span.start, end - span.start);
    const QString run = QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size()));
    const qreal shaped = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(run);
    if (span.width <= 0 || shaped <= span.width) {
        painter.drawText(QPoint(x, baseline), run);
        return;
    }
    painter.save();
    // The origin moves to the pen position first, so that scaling narrows the run towards its
    // start and leaves the baseline alone. A run of 105 pixels in a width of 100 is scaled by
    // about 0.95.
    painter.translate(x, baseline);
    painter.scale(span.width / shaped, 1);
    painter.drawText(QPointF(0, 0), run);
    painter.restore();
}

// The x of a single line of width `w` in `rect` for `alignment`.
int single_line_x(const pix::recti& rect, int alignment, int w)
{
    switch (alignment) {
    case align_center: return rect.left + std::max(0, (rect.width() - w) / 2);
    case align_right: return rect.left + std::max(0, rect.width() - w - 1);
    default: return rect.left;
    }
}

}  // namespace

void draw_text(QPainter& painter, std::string_view text, const pix::recti& rect, int kind, int alignment,
               std::uint32_t colorref)
{
    const auto units = decode_code_points(text, std::numeric_limits<std::size_t>::max());
    if (units.empty())
        return;
    font_metrics& metrics = metrics_for(kind);
    const int ascent = QFontMetrics(get_font(kind)).ascent();
    painter.save();
    painter.setFont(get_font(kind));
    if (colorref != 0)
        painter.setPen(qcolor_from_colorref(colorref));
    // Intersecting keeps a clip the caller has set, and restore() brings that clip back.
    painter.setClipRect(QRect(rect.left, rect.top, rect.width(), rect.height()), Qt::IntersectClip);

    std::vector<int> advances;
    const int width = rect.width();
    if (!is_wrapped(alignment)) {
        // This size is capped at the rectangle's width, so text too wide gets no offset and starts
        // at the left edge.
        const pix::sizei size = text_advances(metrics, units, width, advances).size;
        // Characters past the overflow are clipped away; measure them anyway
        // so that their pen positions are known.
        text_advances(metrics, units, unbounded_width, advances);
        const bool placed = alignment >= align_left && alignment <= align_right;
        const int x = placed ? single_line_x(rect, alignment, size.cx) : rect.left;
        const int y = placed ? rect.top + (rect.height() - size.cy) / 2 : rect.top;
        const line_span whole{0, static_cast<int>(units.size()), advances.empty() ? 0 : advances.back()};
        draw_span(painter, units, whole, x, y + ascent);
        painter.restore();
        return;
    }
    text_advances(metrics, units, unbounded_width, advances);
    const auto spans = break_lines(units, advances, width);
    const int h = metrics.line_height();
    int y = rect.top;
    // Three lines of 16 in a height of 100 start 26 pixels down. Unlike the horizontal offset this
    // one may go negative: a block taller than the rectangle sticks out at top and bottom alike
    // and is clipped.
    if (alignment == align_wrap_center)
        y = rect.top + (rect.bottom - static_cast<int>(spans.size()) * h - rect.top) / 2;
    for (const auto& span : spans) {
        int x = rect.left;
        if (alignment == align_wrap_center)
            x += std::max(0, (rect.right - span.width - rect.left) / 2);
        draw_span(painter, units, span, x, y + ascent);
        y += h;
    }
    painter.restore();
}

}  // namespace ui
