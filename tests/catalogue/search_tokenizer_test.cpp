// The search tokenizer: keys, values, operators, quotes and joins.
#include "catalogue/search_tokenizer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A compact text of one token: flags that differ from a fresh token, then
// key=value.
std::string describe(const te::search_token& t)
{
    // Flags at their defaults print nothing, so a plain word shows as its value in brackets alone.
    // The brackets make blanks at the ends of a value visible.
    std::ostringstream out;
    if (!t.positive)
        out << '-';
    if (t.approximate)
        out << '~';
    if (t.join == te::join_or)
        out << "or ";
    if (t.join == te::join_and)
        out << "and ";
    if (t.less)
        out << '<';
    if (t.greater)
        out << '>';
    if (t.equal)
        out << '=';
    if (t.open)
        out << "open" << t.open << ' ';
    if (t.quoted)
        out << "quoted ";
    // Words after "#" and "@" arrive here with the keys "tag" and "@", so "#tree" prints as
    // "tag=[tree]" and "@video" as "@=[video]".
    if (!t.key.empty())
        out << t.key << '=';
    out << '[' << t.value << ']';
    if (t.close)
        out << " close" << t.close;
    return out.str();
}

std::vector<std::string> tokens_of(std::string_view text)
{
    std::vector<std::string> out;
    // The tokenizer is a temporary that may be gone before the loop body runs, so the list it
    // returns must not refer back to it.
    for (const auto& t : te::search_tokenizer().tokenize(text))
        out.push_back(describe(t));
    return out;
}

using strings = std::vector<std::string>;

TEST(SearchTokenizer, TheLongExample)
{
    // Puts the rules side by side: a minus negates only in front of a word and is an ordinary byte
    // in "nega-tive"; single quotes keep the double quote, colon and hash as text; blanks around
    // "~", the key and the colon do not break up "~ tag : spaces"; and "or" and "-" both land on
    // the token after them.
    const char* text =
        "  (#tree or house)    -nega-tive aperture:f/2.0   's\"om:e#inv-lid~s' "
        "-description:\"hello world\" ~ tag : spaces c:\\test 12:00 or -#tree|ant";
    // "c:" is a key like any other word before ':'; only digits keep a ':'.
    EXPECT_EQ(tokens_of(text), (strings{
                                   "open1 tag=[tree]",
                                   "or [house] close1",
                                   "-[nega-tive]",
                                   "aperture=[f/2.0]",
                                   "[s\"om:e#inv-lid~s]",
                                   "-description=[hello world]",
                                   "~tag=[spaces]",
                                   "c=[\\test]",
                                   "[12:00]",
                                   "-or tag=[tree]",
                                   "or [ant]",
                               }));
}

// The name becomes the test's suffix, so it must be unique and made of letters and digits. The
// tokens are written in the form describe() prints.
struct token_case {
    const char* name;
    const char* text;
    strings tokens;
};

// Operators wait for the next word and are lost if none comes, as in "a or", "- ~ < >" and the
// last "(" of "c(". Closing parentheses are counted on the word before them without being matched,
// so "((a b)))" gives open2 and close3. In "a:b:c" the first word is dropped, as only the one
// right before the last colon is kept. A "|" splits even inside a word, but "&" joins only at the
// start of one.
const token_case token_cases[] = {
    {"Empty", "", {}},
    {"OnlyBlanks", " \t\r\n ", {}},
    {"KeyBeforeOrAfterBlank", "key: value key :value", {"key=[value]", "key=[value]"}},
    {"GreaterEqualAttach", ">=4 < 3", {">=[4]", "<[3]"}},
    {"OrAndAsJoins", "a or b and c", {"[a]", "or [b]", "and [c]"}},
    {"OrAsValueAfterKey", "title:or", {"title=[or]"}},
    {"OrAtTheEndVanishes", "a or", {"[a]"}},
    {"CommaAndSemicolonSeparate", "a,b;c", {"[a]", "[b]", "[c]"}},
    {"CommaNeverAWord", ",,,", {}},
    {"DurationStaysOneWord", "12:30", {"[12:30]"}},
    {"HoursMinutesSecondsStayOneWord", "duration:1:02:05", {"duration=[1:02:05]"}},
    {"LastWordBeforeAColonIsTheKey", "a:b:c", {"b=[c]"}},
    {"OneLetterKeys", "x:51.5 y:0.25 c:/x", {"x=[51.5]", "y=[0.25]", "c=[/x]"}},
    {"LinuxPath", "/photos/2019 x", {"[/photos/2019]", "[x]"}},
    {"HashInWordEndsIt", "a#b", {"[a]", "tag=[b]"}},
    {"AtSign", "@video -@action", {"@=[video]", "-@=[action]"}},
    {"QuoteInsideWordSetsQuoted", "ab'c d'e", {"quoted [abc d]", "[e]"}},
    {"QuotedWordThenWord", "'a b'c", {"[a b]", "[c]"}},
    {"UnbalancedQuoteRunsToTheEnd", "x \"never closed", {"[x]", "[never closed]"}},
    {"UnbalancedParentheses", "((a b))) c(", {"open2 [a]", "[b] close3", "[c]"}},
    {"StrayOperatorsVanish", "- ~ < >", {}},
    {"AmpersandAndPipe", "a &b |c", {"[a]", "and [b]", "or [c]"}},
    {"AmpersandInAWordIsAByte", "a&b|c", {"[a&b]", "or [c]"}},
    {"BangNegates", "!x", {"-[x]"}},
    {"HighBytesAreWordBytes", "caf\xc3\xa9 \xff\xfe", {"[caf\xc3\xa9]", "[\xff\xfe]"}},
    {"EmptyQuotesMakeNoToken", "'' x", {"[x]"}},
    {"KeyWithQuotedValue", "title:'a:b'", {"title=[a:b]"}},
};

class SearchTokenizerCases : public testing::TestWithParam<token_case> {};

TEST_P(SearchTokenizerCases, Tokenizes)
{
    // Compares the full list, so the empty rows also prove that no stray token is made.
    EXPECT_EQ(tokens_of(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(Texts, SearchTokenizerCases, testing::ValuesIn(token_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchTokenizer, ReusableAndNulBytesAreOrdinary)
{
    // One tokenizer is used for both calls; the size of 1 after the second shows that nothing is
    // left over from the first.
    te::search_tokenizer tokenizer;
    EXPECT_EQ(tokenizer.tokenize("a b").size(), 2u);
    // The length is given because a view made from the literal alone would end at the NUL byte;
    // the expected string below needs it for the same reason.
    const auto again = tokenizer.tokenize(std::string_view("x\0y", 3));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].value, std::string("x\0y", 3));
}

}  // namespace
