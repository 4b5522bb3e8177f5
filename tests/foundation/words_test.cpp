// Tests of word splitting, quoting, joining and the most frequent words.
#include "foundation/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using words = std::vector<std::string>;

// A text and the words expected from it. The comparison is of whole vectors, so order and count
// matter, and an empty vector means that the text holds no words.
struct split_case {
    const char* name;
    const char* text;
    words expected;
};

// A quote at the start of a word opens a run and is dropped, and without a partner the run goes on
// to the end: "a 'b c" gives "a" and "b c". A quote inside a word is kept but still shields
// blanks, so "ab'cd ef'gh" stays one word. Words that are empty after trimming are left out.
const split_case split_cases[] = {
    {"Separators", "a, b;;c", {"a", "b", "c"}},
    {"QuotedListSeparator", "\"x, y\" z", {"x, y", "z"}},
    {"SingleQuotes", "red, 'new york';blue", {"red", "new york", "blue"}},
    {"OtherQuoteInsideRun", "\"it's\" x", {"it's", "x"}},
    {"QuoteInsideWordKept", "ab'cd ef'gh", {"ab'cd ef'gh"}},
    {"UnclosedQuoteRunsToEnd", "a 'b c", {"a", "b c"}},
    {"EmptyQuotes", "'' a", {"a"}},
    {"TrimmedInsideQuotes", "'  b  '", {"b"}},
    {"Empty", "", {}},
    {"OnlyBlanks", "  ", {}},
    {"NonAsciiBytes", "caf\xC3\xA9;\xC3\xA9t\xC3\xA9", {"caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
};

class SplitWords : public testing::TestWithParam<split_case> {};

TEST_P(SplitWords, SplitsOutsideQuotes)
{
    EXPECT_EQ(str::split_words(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitWords, testing::ValuesIn(split_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Split, PredicateSeesSignExtendedBytes)
{
    const std::string text = "a\xFF" "b";
    // The byte 0xFF has to arrive as -1. Passed on as an unsigned value it would be 255, the
    // predicate would not match and the text would stay in one part.
    const auto parts = str::split(text, [](int c) { return c == -1; });
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].str(), "a");
    EXPECT_EQ(parts[1].str(), "b");
    // The second part starts at offset 2, after "a" and the separator byte. As the parts point
    // into the text, it must outlive them.
    EXPECT_EQ(parts[1].begin, text.data() + 2);  // views into the text
}

TEST(Quoting, WrapsTextsThatWouldSplit)
{
    // Double quotes are the usual wrapper, and single quotes take over when the text itself holds
    // a double quote. Nothing is escaped inside, so a text with both kinds is put in single quotes
    // as it stands.
    const struct {
        const char* name;
        const char* text;
        const char* quoted;
    } cases[] = {
        {"Plain", "plain", "plain"},
        {"Apostrophe", "it's", "\"it's\""},
        {"DoubleQuote", "say \"hi\"", "'say \"hi\"'"},
        {"BothQuotesUnchanged", "it's \"x\"", "'it's \"x\"'"},
        {"Colon", "a:b", "\"a:b\""},
        {"Tab", "a\tb", "\"a\tb\""},
        {"Empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str::quote_if_needed(c.text), c.quoted);
    }
}

TEST(Quoting, AppendAddsSeparatorOnlyBetweenWords)
{
    std::string out;
    str::append_quoted(out, "", ", ", true);
    EXPECT_EQ(out, "");
    str::append_quoted(out, "new york", ", ", true);
    // A null pointer counts as an empty text and adds neither a word nor a separator, so a single
    // ", " stands before the next word.
    str::append_quoted(out, nullptr, ", ", true);
    str::append_quoted(out, std::string("it's"), ", ", true);
    // The separator of a call goes in front of its own word, hence the ";" before "a b", and false
    // leaves the word unquoted despite its blank.
    str::append_quoted(out, "a b", ";", false);
    EXPECT_EQ(out, "\"new york\", \"it's\";a b");
}

TEST(Quoting, JoinedListSplitsBack)
{
    // The empty word is lost in joining, so five of these six words come back.
    const words list = {"new york", "", "red", "it's", "say \"hi\"", "a:b"};
    const std::string joined = str::join(list, ", ", true);
    EXPECT_EQ(joined, "\"new york\", red, \"it's\", 'say \"hi\"', \"a:b\"");
    EXPECT_EQ(str::split_words(joined), (words{"new york", "red", "it's", "say \"hi\"", "a:b"}));
    EXPECT_EQ(str::join({}, ", ", true), "");
}

TEST(TopWordCounts, KeepsTheEightMostFrequent)
{
    const std::string texts = "a b c d e f g h i j";
    str::word_counts counts;
    // Letter i sits at offset 2 * i and gets the count i, from 0 for "a" to 9 for "j". The eight
    // highest are therefore "c" to "j", and "a" and "b" must go.
    for (std::size_t i = 0; i < 10; ++i)
        counts[str::text_range(texts.data() + 2 * i, texts.data() + 2 * i + 1)] = static_cast<int>(i);
    const str::word_counts top = str::top_word_counts(counts);
    EXPECT_EQ(top.size(), 8u);
    EXPECT_FALSE(top.contains(str::text_range("a")));
    EXPECT_FALSE(top.contains(str::text_range("B")));
    // The key was stored as "j", so finding it as "J" shows that lookups ignore case.
    EXPECT_EQ(top.at(str::text_range("J")), 9);

    str::word_counts few;
    few[str::text_range("x")] = 1;
    few[str::text_range("y")] = 5;
    few[str::text_range("z")] = 3;
    const str::word_counts top_few = str::top_word_counts(few);
    EXPECT_EQ(top_few.size(), 3u);
    EXPECT_EQ(top_few.at(str::text_range("Y")), 5);
    EXPECT_TRUE(str::top_word_counts({}).empty());
}

}  // namespace

namespace {

TEST(AddWordCounts, WordsAreRunsOfLettersInAnyScript)
{
    const std::string beach = "Caf\xC3\xA9 beach-2019, caf\xC3\xA9";      // é as one code point
    const std::string decomposed = "Cafe\xCC\x81";                        // e + combining acute
    const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC";
    str::word_counts counts;
    str::add_word_counts(counts, beach, 2);
    str::add_word_counts(counts, decomposed, 1);
    str::add_word_counts(counts, cyrillic, 5);
    str::add_word_counts(counts, "", 7);
    // Digits and punctuation form no word, so the weight of 7 is added nowhere.
    str::add_word_counts(counts, "2019 -- !", 7);

    // The beach text holds the word twice, once with a capital, and each occurrence adds the
    // weight 2.
    EXPECT_EQ(counts.at(str::text_range("caf\xC3\xA9")), 4) << "both spellings of one word, weight 2 each";
    EXPECT_EQ(counts.at(str::text_range("BEACH")), 2);
    EXPECT_EQ(counts.at(str::text_range("Cafe\xCC\x81")), 1) << "a combining mark stays inside its word";
    EXPECT_EQ(counts.at(str::text_range("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0")), 5);
    EXPECT_EQ(counts.at(str::text_range("\xE6\x9D\xB1\xE4\xBA\xAC")), 5);
    EXPECT_FALSE(counts.contains(str::text_range("2019"))) << "digits are not letters";
    // The five are the composed and the decomposed "café", which stay separate keys, then "beach"
    // and the two words of the last text.
    EXPECT_EQ(counts.size(), 5u);
}

}  // namespace
