// Highlighting typed words in auto-complete lines.
#include "foundation/text_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using part = te::text_part;
using parts = std::vector<part>;

struct highlight_case {
    const char* name;
    std::vector<std::string> words;
    const char* text;
    bool all_found;
    parts expected;
};

const highlight_case highlight_cases[] = {
    {"WordsInsideOneTextWord", {"ho", "ay"}, "Summer holiday 2019", true,
     {{"Summer ", part::plain}, {"ho", part::matched}, {"lid", part::plain}, {"ay", part::matched},
      {" 2019", part::plain}}},
    {"FirstWordMissingHighlightsNothing", {"x", "ho"}, "holiday", false, {{"holiday", part::plain}}},
    {"LaterWordMissing", {"ol", "x"}, "holiday", false,
     {{"h", part::plain}, {"ol", part::matched}, {"iday", part::plain}}},
    {"OneByteWordMatchesAFirstLetterOnly", {"h"}, "Ohio Holiday", true,
     {{"Ohio ", part::plain}, {"H", part::matched}, {"oliday", part::plain}}},
    {"OneByteWordNowhereFirst", {"h"}, "Ohio", false, {{"Ohio", part::plain}}},
    {"AccentsAndCaseIgnored", {"ile"}, "Paris, Île-de-France", true,
     {{"Paris, ", part::plain}, {"Île", part::matched}, {"-de-France", part::plain}}},
    {"OverlappingMatchesHighlightTheirUnion", {"holi", "olid"}, "holiday", true,
     {{"holi", part::matched}, {"d", part::matched}, {"ay", part::plain}}},
    {"NoWords", {}, "holiday", true, {{"holiday", part::plain}}},
    {"EmptyText", {"a"}, "", false, {}},
};

class HighlightMatches : public testing::TestWithParam<highlight_case> {};

TEST_P(HighlightMatches, MarksWhereTheTypedWordsOccur)
{
    const highlight_case& c = GetParam();
    std::vector<str::text_range> words(c.words.begin(), c.words.end());
    parts got;
    EXPECT_EQ(te::highlight_matches(words, c.text, got), c.all_found);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, HighlightMatches, testing::ValuesIn(highlight_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextParts, VisibleTextLeavesOutKeysAndGaps)
{
    te::text_parts line;
    line.parts = {{"tag", part::key}, {"hol", part::matched}, {"iday", part::plain}, {"", part::gap}};
    EXPECT_EQ(line.visible_text(), "holiday");
}

}  // namespace
