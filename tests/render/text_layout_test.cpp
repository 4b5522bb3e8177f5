// tests/render/text_layout_test.cpp: line breaking, measuring and text
// heights with synthetic advances (every character 10 pixels unless the
// table says otherwise), and with the program's real fonts.
#include "render/code_points.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QFontMetricsF>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character 10 pixels wide, 'W' 25, line height 12.
class synthetic_advances final : public ui::advance_source_i {
public:
    int advance(char32_t c) const override { return c == U'W' ? 25 : c == U'\n' ? 0 : 10; }
    int line_height() const override { return 12; }
};

ui::font_metrics synthetic_metrics()
{
    return ui::font_metrics(std::make_unique<synthetic_advances>());
}

// The spans of `text` broken at `width`, as the texts they hold.
std::vector<std::u32string> broken(const std::u32string& text, int width)
{
    auto metrics = synthetic_metrics();
    std::vector<int> advances;
    ui::text_advances(metrics, text, 1'000'000, advances);
    std::vector<std::u32string> lines;
    for (const auto& span : ui::break_lines(text, advances, width))
        lines.push_back(text.substr(span.start, span.end - span.start));
    return lines;
}

struct break_case {
    const char* name;
    std::u32string text;
    int width;
    std::vector<std::u32string> lines;
};

class LineBreaking : public testing::TestWithParam<break_case> {};

TEST_P(LineBreaking, SplitsWhereTheRulesSay)
{
    const auto& c = GetParam();
    EXPECT_EQ(broken(c.text, c.width), c.lines);
}

const break_case break_cases[] = {
    {"FitsOnOneLine", U"ab cd", 50, {U"ab cd"}},
    {"BreaksAtTheBlankWhichBelongsToNoLine", U"ab cd", 40, {U"ab", U"cd"}},
    {"BreaksAfterTheLastBlank", U"ab cd ef", 60, {U"ab cd", U"ef"}},
    {"CutsAWordWhereItOverflows", U"abcdefg", 30, {U"abc", U"def", U"g"}},
    // The blank that overflows ends the line; the blanks before it stay in it.
    {"SkipsBlanksAfterABreak", U"ab    cd", 40, {U"ab  ", U"cd"}},
    {"KeepsBlanksAtTheStart", U"  ab", 100, {U"  ab"}},
    {"SkipsTabsLikeBlanks", U"ab\t\tcd", 25, {U"ab", U"cd"}},
    {"LineFeedStartsTheNextLine", U"a\nb", 100, {U"a", U"\nb"}},
    {"WideCharacterStandsAlone", U"W", 10, {U"W"}},
    {"EmptyTextHasNoLines", U"", 10, {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, LineBreaking, testing::ValuesIn(break_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaking, StopsBreakingAfter127LinesAndKeepsTheRest)
{
    const std::u32string text(200, U'\n');
    auto metrics = synthetic_metrics();
    std::vector<int> advances;
    ui::text_advances(metrics, text, 1'000'000, advances);
    const auto spans = ui::break_lines(text, advances, 100);
    ASSERT_EQ(spans.size(), 128u);
    EXPECT_EQ(spans.back().end, 200);
    EXPECT_EQ(spans.back().start, 126);
}

TEST(LineBreaking, SpanWidthsAreTheirAdvanceSums)
{
    const std::u32string text = U"ab WWW";
    auto metrics = synthetic_metrics();
    std::vector<int> advances;
    ui::text_advances(metrics, text, 1'000'000, advances);
    const auto spans = ui::break_lines(text, advances, 40);
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0].width, 20);  // "ab"
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(spans[i].width, 25);  // a cut word: one 'W' a line
}

TEST(TextAdvances, StopsAtTheFirstCharacterThatOverflows)
{
    auto metrics = synthetic_metrics();
    std::vector<int> advances;
    const auto fit = ui::text_advances(metrics, U"abcdef", 35, advances);
    EXPECT_EQ(fit.fit, 3);  // "abc" fit; 'd' reaches 40
    EXPECT_EQ(fit.size, (pix::sizei{35, 12}));
    EXPECT_EQ(advances[3], 40);

    const auto all = ui::text_advances(metrics, U"abc", 100, advances);
    EXPECT_EQ(all.fit, 3);
    EXPECT_EQ(all.size, (pix::sizei{30, 12}));
}

struct layout_case {
    const char* name;
    std::u32string text;
    int alignment;
    int width;
    pix::sizei size;
};

class TextHeights : public testing::TestWithParam<layout_case> {};

TEST_P(TextHeights, MeasureLinesTimesHeight)
{
    const auto& c = GetParam();
    auto metrics = synthetic_metrics();
    EXPECT_EQ(ui::layout_text(metrics, c.text, c.alignment, c.width), c.size);
}

const layout_case layout_cases[] = {
    {"EmptySingleLine", U"", 1, 100, {0, 0}},
    {"EmptyWrapped", U"", 4, 100, {0, 0}},
    {"SingleLineCutToTheWidth", U"abcdef", 1, 35, {35, 12}},
    {"OtherAlignmentIsOneLine", U"abc", 7, 100, {30, 12}},
    {"WrappedOneLineIsOneHeightPlusOne", U"abc", 4, 100, {30, 13}},
    {"WrappedWideCharacterKeepsItsWidth", U"W", 4, 10, {25, 13}},
    {"WrappedTwoLinesTakeTheWidest", U"abc de", 5, 40, {30, 25}},
    {"WrappedLineFeeds", U"a\nb\nc", 4, 100, {10, 37}},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextHeights, testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePoints, KeepCharactersOutsideTheBmpWhole)
{
    // "a", U+00E9, U+20AC, U+1F600 (an emoji), then bad bytes.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xC3";
    EXPECT_EQ(ui::decode_code_points(text), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600, U'?', U'?'}));
    EXPECT_EQ(ui::decode_code_points("\xED\xA0\x80"), U"???");  // a surrogate is no character
    EXPECT_EQ(ui::decode_code_points("\xC0\xAF"), U"??");       // overlong form
    EXPECT_EQ(ui::decode_code_points(std::string_view("ab\0cd", 5)), U"ab");
    EXPECT_EQ(ui::decode_code_points(std::string(2500, 'x')).size(), 2000u);
}

TEST(MeasureText, EmojiIsOneCharacterOfTheRealFont)
{
    // One emoji measured as a whole character is never two '?' halves.
    const pix::sizei emoji = ui::measure_text("\xF0\x9F\x98\x80", 0, ui::align_left, 1000);
    const pix::sizei questions = ui::measure_text("??", 0, ui::align_left, 1000);
    EXPECT_GT(emoji.cx, 0);
    EXPECT_NE(emoji.cx, questions.cx);
    EXPECT_EQ(emoji.cy, ui::get_font_height(0));
}

// A text's measured width is its shaped run's advance rounded up: elements
// laid side by side (a place's "Central Denmark Region," then "Denmark")
// keep the gap they were given between what is drawn, where whole-pixel
// advances per character left several pixels of blank after a long part.
TEST(MeasureText, WidthIsTheShapedRunRoundedUp)
{
    for (const int kind : {0, 2})
        for (const char* text : {"Central Denmark Region,", "Århus,", "photosphotosphotos/tmp/home-menus/Pictures",
                                 "Il lieu-dit « Les Écrins », Provence-Alpes-Côte d'Azur,"}) {
            const int measured = ui::measure_text(text, kind, ui::align_left, 100'000).cx;
            const qreal shaped = QFontMetricsF(ui::get_font(kind)).horizontalAdvance(QString::fromUtf8(text));
            EXPECT_GE(measured, shaped) << text << " in font " << kind;
            EXPECT_LT(measured - shaped, 1.0) << text << " in font " << kind;
        }
}

}  // namespace
