// render/text_layout.h: measuring and line breaking of every text the
// program draws, on the canvas and with QPainter alike, so a text takes the
// same room wherever it is drawn.
//
// A font's advances come from an advance source (QFontMetrics in the
// program, synthetic widths in tests) and are kept per font kind in a
// measuring table. Texts are code points: every character, emoji included,
// is measured alone, and its advance does not depend on its neighbours
// (kerning is off in the program's fonts, so drawing keeps these advances).
//
// Alignment codes: 1 single line, left, vertically centred; 2 single line,
// centred (left when it does not fit); 3 single line, right-aligned with one
// pixel to spare (left when it does not fit); 4 wrapped, lines from the top;
// 5 wrapped, lines and block centred; any other code: one line at the
// rectangle's top-left corner.
//
// User-interface thread only: the measuring-table cache has no lock.
#pragma once

#include "media/geometry.h"

#include <QFontMetrics>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class QPainter;

namespace ui {

enum text_alignment : int {
    align_left = 1,
    align_center = 2,
    align_right = 3,
    align_wrap = 4,
    align_wrap_center = 5,
};

// True for the two wrapped alignments (4 and 5).
inline bool is_wrapped(int alignment)
{
    return alignment == align_wrap || alignment == align_wrap_center;
}

// Where a font's advances come from.
class advance_source_i {
public:
    virtual ~advance_source_i() = default;
    // Pixels the pen moves after drawing `c` alone; 0 when the font cannot
    // measure it.
    virtual int advance(char32_t c) const = 0;
    // The same advance in 64ths of a pixel, as a shaped run places glyphs;
    // whole pixels unless the source knows finer.
    virtual int fine_advance(char32_t c) const { return advance(c) * 64; }
    // The line height: ascent + descent, pixels.
    virtual int line_height() const = 0;
};

// The advances of a Qt font.
class font_advances final : public advance_source_i {
public:
    explicit font_advances(const QFont& font) : m_metrics(font), m_fine(font) {}
    int advance(char32_t c) const override;
    int fine_advance(char32_t c) const override;
    int line_height() const override;

private:
    QFontMetrics m_metrics;
    QFontMetricsF m_fine;
};

// The measuring table of one font: printable ASCII from a fixed table, other
// characters asked of the source once and kept.
class font_metrics {
public:
    // Reads the line height and the advances of 32..127 from `source`.
    explicit font_metrics(std::unique_ptr<advance_source_i> source);

    // The advance of `c` in 64ths of a pixel (0 when the source cannot
    // measure it).
    int fine_advance(char32_t c);
    int line_height() const { return m_line_height; }

private:
    std::unique_ptr<advance_source_i> m_source;
    int m_line_height = 0;
    std::array<int, 96> m_ascii{};       // fine advances of 32..127
    std::map<char32_t, int> m_measured;  // other characters' fine advances, as met
};

// The measuring table of a font kind (of ui::get_font), made on first use.
font_metrics& metrics_for(int kind);

// Drops every measuring table; called when the text size changes.
void clear_metrics_cache();

// Result of text_advances.
struct text_fit {
    int fit = 0;      // characters that fit before the first that overflows
    pix::sizei size;       // (min(max width, sum of advances), line height)
};

// Fills `advances` with the prefix sums of the advances of `text` (entry i =
// the width of characters 0..i: their advances added in 64ths of a pixel and
// rounded up, so that the line's shaped run, which places glyphs at those
// fractions, ends within it and less than a pixel before it) and stops
// after the first character whose sum exceeds `max_width`; that
// character's index is the fit count (else the text's length). `advances`
// is resized to the text's length; entries after the stop are 0.
text_fit text_advances(font_metrics& metrics, std::u32string_view text, int max_width,
                       std::vector<int>& advances);

// A line of broken text: code point indices [start, end) and its width.
struct line_span {
    int start = 0;
    int end = 0;
    int width = 0;
};

// The most lines a text breaks into; the last holds the rest of the text.
inline constexpr int max_lines = 128;

// Breaks `text` into lines no wider than `width` where it can: at line feeds
// (which start the next line), else after the last blank or tab of a line
// (blanks and tabs after a break are skipped and belong to no line), else
// before the character that overflows (a word is cut). A line is never
// empty of characters because of overflow: one character wider than the
// width stands alone. At most 127 breaks are made; the rest of the text is
// the 128th line. `advances` are the full prefix sums of text_advances.
std::vector<line_span> break_lines(std::u32string_view text, std::span<const int> advances, int width);

// The size `text` takes: for wrapped alignments the widest line (the sum of
// advances for one line) and lines x line height + 1; otherwise (min(width,
// text width), line height). (0, 0) for an empty text.
pix::sizei layout_text(font_metrics& metrics, std::u32string_view text, int alignment, int width);

// layout_text of UTF-8 `text` in the font of `kind`.
pix::sizei measure_text(std::string_view text, int kind, int alignment, int width);

// Draws UTF-8 `text` into `rect` in the font of `kind`, placed by
// `alignment`, clipped to `rect`, each line as one shaped run that ends no
// later than its measured advances (a text drawn in its measured box loses
// no glyph). A `colorref` (0x00BBGGRR) of 0 keeps the painter's pen colour.
void draw_text(QPainter& painter, std::string_view text, const pix::recti& rect, int kind, int alignment,
               std::uint32_t colorref);

}  // namespace ui
