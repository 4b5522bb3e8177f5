// Highlighting typed words in auto-complete lines.
#include "foundation/text_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using part = te::text_part;
using parts = std::vector<part>;

struct highlight_case {
    const char* name;
    // Owns the typed words; the test passes ranges that point into these strings.
    std::vector<std::string> words;
    const char* text;
    // Kept apart from the parts, because a line can fail and still carry highlights from the words
    // found before the missing one.
    bool all_found;
    parts expected;
};

// In "Summer holiday 2019" the matches cover bytes 7 to 8 and 12 to 13, and the text between them
// stays plain. A missing first word leaves the line unmarked, while a missing later word keeps the
// earlier marks. A word of a single character, counted in characters and not bytes, matches just
// the first letter of a text word. For overlaps the second match adds only what is new: holi
// covers 0 to 3, olid 1 to 4, so "d" follows as a matched part of its own.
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
    {"OneCharacterOfTwoBytesMatchesAFirstLetterOnly", {"\xC3\xA9"}, "Big \xC3\x89glise", true,
     {{"Big ", part::plain}, {"\xC3\x89", part::matched}, {"glise", part::plain}}},
    {"OneCharacterOfTwoBytesNotInside", {"\xC3\xA9"}, "Caf\xC3\xA9", false, {{"Caf\xC3\xA9", part::plain}}},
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
    // Builds a range from each string of the case, which lives in a static table and so outlasts
    // the call.
    std::vector<str::text_range> words(c.words.begin(), c.words.end());
    const te::highlighted_text got = te::highlight_matches(words, c.text);
    EXPECT_EQ(got.every_word_found, c.all_found);
    EXPECT_EQ(got.parts, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, HighlightMatches, testing::ValuesIn(highlight_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct single_case {
    const char* name;
    const char* query;
    const char* text;
    // When false, the result is expected to hold no list at all, and expected stays empty.
    bool found;
    parts expected;
};

// Unlike the word search above, a match here ends the list with a gap, and a miss gives no parts
// instead of the plain text. A part covers whole characters: the query "e" marks both bytes of the
// accented first letter. In "a day, a way" the match at byte 3 is marked, and the later one stays
// inside the plain rest.
const single_case single_cases[] = {
    {"OneByteMatchesTheFirstLetterInAnyCase", "h", "Holiday", true,
     {{"H", part::matched}, {"oliday", part::plain}, {"", part::gap}}},
    {"OneByteNotFirstFails", "h", "Ohio", false, {}},
    {"LongerQueryMatchesAnywhere", "io", "Ohio", true,
     {{"Oh", part::plain}, {"io", part::matched}, {"", part::gap}}},
    {"OneCharacterMatchesATwoByteFirstLetter", "e", "\xC3\x89lan", true,
     {{"\xC3\x89", part::matched}, {"lan", part::plain}, {"", part::gap}}},
    {"AccentsFoldInLongerQueries", "el", "\xC3\x89lan", true,
     {{"\xC3\x89l", part::matched}, {"an", part::plain}, {"", part::gap}}},
    {"FirstOccurrenceOnly", "ay", "a day, a way", true,
     {{"a d", part::plain}, {"ay", part::matched}, {", a way", part::plain}, {"", part::gap}}},
    {"EmptyQuery", "", "Holiday", false, {}},
    {"EmptyText", "ho", "", false, {}},
};

class HighlightMatch : public testing::TestWithParam<single_case> {};

TEST_P(HighlightMatch, MarksTheQueryOrGivesNone)
{
    const single_case& c = GetParam();
    const std::optional<parts> got = te::highlight_match(c.query, c.text);
    // Tells a missing result from an empty list, which the value_or comparison below cannot do.
    EXPECT_EQ(got.has_value(), c.found);
    EXPECT_EQ(got.value_or(parts{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, HighlightMatch, testing::ValuesIn(single_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextParts, AppendWithMatchAlwaysEndsWithAGap)
{
    parts got;
    // The last two arguments are the start and length of the match: 0 and 3 mark "hol". No empty
    // plain part is put before a match at the start.
    te::text_parts::append_with_match(got, "tag", "holiday", 0, 3);
    EXPECT_EQ(got, (parts{{"tag", part::key}, {"hol", part::matched}, {"iday", part::plain}, {"", part::gap}}));
    got.clear();
    // An empty key adds no key part, and a length past the end is cut: from byte 4 of 7 only "day"
    // is left.
    te::text_parts::append_with_match(got, "", "holiday", 4, 99);
    EXPECT_EQ(got, (parts{{"holi", part::plain}, {"day", part::matched}, {"", part::gap}}));
    // A start beyond the end is an error and not cut like the length; the text has 3 bytes.
    EXPECT_THROW(te::text_parts::append_with_match(got, "", "abc", 4, 5), std::out_of_range);

    // Here the empty plain part is kept, unlike the empty stretches that append_with_match leaves
    // out.
    parts built = te::text_parts::make_plain("");
    EXPECT_EQ(built, (parts{{"", part::plain}}));
    te::text_parts::add_part(built, "x", true);
    te::text_parts::insert_front(built, "", part::gap);
    EXPECT_EQ(built, (parts{{"", part::gap}, {"", part::plain}, {"x", part::matched}}));
}

struct query_case {
    const char* name;
    parts line;
    bool quote;
    const char* query;
};

// Plain and matched parts join into one value, and a key is written in front of the whole value
// even if it comes after the first piece, so a, k, b give k:ab. A gap ends the item and turns into
// a blank only when another item follows. Quotes are added just for a value that has a key and
// contains a blank, with single quotes if it holds a double quote. A value without a key stays as
// typed even when quoting is asked for. Kind 9 is none of the known kinds and is skipped.
const query_case query_cases[] = {
    {"KeyAndValue", {{"tag", part::key}, {"holiday", part::plain}, {"", part::gap}}, false, "tag:holiday"},
    {"QuotedValueWithABlank", {{"tag", part::key}, {"summer holiday", part::plain}, {"", part::gap}}, true,
     "tag:\"summer holiday\""},
    {"ValueWithADoubleQuoteInSingleQuotes", {{"tag", part::key}, {"say \"hi\"", part::plain}, {"", part::gap}},
     true, "tag:'say \"hi\"'"},
    {"UnquotedWhenNotAsked", {{"tag", part::key}, {"summer holiday", part::plain}, {"", part::gap}}, false,
     "tag:summer holiday"},
    {"MatchedAndPlainJoin", {{"hol", part::matched}, {"iday", part::plain}, {"", part::gap}}, true, "holiday"},
    {"KeyAfterPlainKeepsTheValue",
     {{"a", part::plain}, {"k", part::key}, {"b", part::plain}, {"", part::gap}}, false, "k:ab"},
    {"BlankBetweenItems",
     {{"tag", part::key}, {"cat", part::plain}, {"", part::gap}, {"dog", part::plain}}, false, "tag:cat dog"},
    {"OtherKindsSkipped", {{"x", 9}, {"cat", part::plain}}, false, "cat"},
    {"TypedWordsBeforeAKeyStayAsTyped",
     {{"camera:canon", part::plain}, {"", part::gap}, {"Year", part::key}, {"2019", part::plain}, {"", part::gap}},
     true, "camera:canon Year:2019"},
    {"KeylessValueAsTyped", {{"/home/ann/My Pictures", part::plain}}, true, "/home/ann/My Pictures"},
};

class ToQueryText : public testing::TestWithParam<query_case> {};

TEST_P(ToQueryText, WritesTheLineAsSearchText)
{
    const query_case& c = GetParam();
    te::text_parts line;
    // Replaces the parts directly, so the cases can hold sequences that the building functions
    // would not produce, such as a kind of 9.
    line.parts = c.line;
    EXPECT_EQ(line.to_query_text(c.quote), c.query);
}

INSTANTIATE_TEST_SUITE_P(Lines, ToQueryText, testing::ValuesIn(query_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextParts, LinesSortByScoreThenTextIgnoringCase)
{
    const auto line = [](const char* text, int score) {
        te::text_parts made;
        made.parts = te::text_parts::make_plain(text);
        made.score = score;
        return made;
    };
    // alpha and Beta tie at 5, so their text decides. Compared by byte value, B (0x42) would come
    // before a (0x61); ignoring case puts alpha first. The higher score of zulu beats both.
    std::vector<te::text_parts> lines{line("Beta", 5), line("zulu", 7), line("alpha", 5)};
    std::sort(lines.begin(), lines.end(), te::text_parts::less);
    EXPECT_EQ(lines[0].visible_text(), "zulu");
    EXPECT_EQ(lines[1].visible_text(), "alpha");
    EXPECT_EQ(lines[2].visible_text(), "Beta");
}

TEST(TextParts, VisibleTextLeavesOutKeysAndGaps)
{
    te::text_parts line;
    line.parts = {{"tag", part::key}, {"hol", part::matched}, {"iday", part::plain}, {"", part::gap}};
    // Matched and plain parts are joined without a separator, which restores the word that the
    // highlight had split.
    EXPECT_EQ(line.visible_text(), "holiday");
}

}  // namespace
