// Tests of the push JSON parser: the grammar it accepts and the error code of
// the first byte it refuses, seen through a recorder of its events.
#include "foundation/json_parser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using te::util::json::json_parser;

// Writes every event as a short token, so a whole parse reads as one text.
class recorder final : public te::util::json::json_events_i {
public:
    // Tokens end with a blank and are only ever appended, so comparing this text checks the kind,
    // the value and the order of the events at once.
    std::string log;
    void begin_array() override { log += "[ "; }
    void end_array() override { log += "] "; }
    void begin_object() override { log += "{ "; }
    void end_object() override { log += "} "; }
    void integer(std::int32_t n) override { log += "i" + std::to_string(n) + " "; }
    // std::to_string prints six decimals, so 2.5 is logged as "r2.500000" and -0.5E-2 as
    // "r-0.005000".
    void real(double d) override { log += "r" + std::to_string(d) + " "; }
    void null() override { log += "null "; }
    void boolean(bool b) override { log += b ? "true " : "false "; }
    // The view's length is used, not a terminator, so a decoded NUL stays in the log. The
    // NulEscape case gives its expected text a length of 11 for the same reason.
    void string(std::string_view t) override { log += "s'" + std::string(t) + "' "; }
    void member_name(std::string_view t) override { log += "k'" + std::string(t) + "' "; }
};

// An empty error does not mean a complete document. The text {"a":1 passes without one although
// the object is still open, and its number is not reported because no byte has come to end it; a
// string is reported at its closing quote.
struct parse_case {
    const char* name;
    std::string text;
    const char* error;  // the failure's text; "" when every byte was taken
    std::string events;  // what was reported before the parse ended
};

// Events that came before the refused byte stay in the expected log, as "[ i1 " does for "[1,]".
// The same stray byte can earn different errors by position: "[x]" gives unbalanced brackets,
// while a wrong byte after "[1," is an invalid character. Integers outside 32 bits arrive as
// reals: 4294967296 does, while -2147483648, the lowest 32-bit value, stays an integer. The
// surrogate pair D83D DE00 joins into U+1F600, the four bytes F0 9F 98 80.
const parse_case parse_cases[] = {
    {"EveryKind", R"({"a":[1,2.5,"s",true,false,null],"b":{}})", "",
     "{ k'a' [ i1 r2.500000 s's' true false null ] k'b' { } } "},
    {"BlanksEverywhere", " \t\r\n[ 1 , \"x\" ]\n ", "", "[ i1 s'x' ] "},
    {"CommentsBetweenTokens", "/* a */[/*b*/1/*c*/,/* d */2 /*e*/]/* f */", "",
     "[ i1 i2 ] "},
    {"CommentInObject", "{/*x*/\"a\"/*y*/:/*z*/1}", "", "{ k'a' i1 } "},
    {"LineCommentRefused", "[1 // no\n]", "json: invalid character", "[ i1 "},
    {"RealWithoutFraction", "[1., 1.e5, -0.5E-2]", "",
     "[ r1.000000 r100000.000000 r-0.005000 ] "},
    {"ZeroWithExponent", "[0e5]", "json: invalid number", "[ "},
    {"LeadingZero", "[01]", "json: invalid number", "[ "},
    {"LoneMinus", "[-]", "json: invalid number", "[ "},
    {"EmptyExponent", "[1e]", "json: invalid number", "[ "},
    {"CommentAfterPoint", "[1./**/]", "json: invalid number", "[ "},
    {"BigIntegerBecomesReal", "[4294967296,-2147483648]", "",
     "[ r4294967296.000000 i-2147483648 ] "},
    {"RawTabInString", "[\"a\tb\"]", "json: invalid character", "[ "},
    {"RawLineFeedInString", "[\"a\nb\"]", "json: invalid character", "[ "},
    {"ControlByteOutsideString", std::string("[1,\x01]"), "json: invalid character", "[ i1 "},
    {"BadFirstValue", "[x]", "json: unbalanced brackets", "[ "},
    {"Escapes", R"(["\"\\\/\b\f\n\r\t"])", "", "[ s'\"\\/\b\f\n\r\t' ] "},
    {"BadEscape", R"(["\x"])", "json: invalid escape", "[ "},
    {"UnicodeEscapes", R"(["\u0041\u00e9\u20AC"])", "",
     "[ s'A\xC3\xA9\xE2\x82\xAC' ] "},
    {"NulEscape", R"(["a\u0000b"])", "", std::string("[ s'a\0b' ] ", 11)},
    {"SurrogatePair", R"(["\uD83D\uDE00"])", "", "[ s'\xF0\x9F\x98\x80' ] "},
    {"LoneLowSurrogate", R"(["\uDE00"])", "json: invalid unicode escape", "[ "},
    {"HighSurrogateThenText", R"(["\uD83Dx"])", "json: invalid unicode escape", "[ "},
    {"HighSurrogateThenBmp", R"(["\uD83D\u0041"])", "json: invalid unicode escape", "[ "},
    {"BadHexDigit", R"(["\u12G4"])", "json: invalid unicode escape", "[ "},
    {"Utf8PassesThrough", "[\"\xC3\xA9\xF0\x9F\x98\x80\"]", "",
     "[ s'\xC3\xA9\xF0\x9F\x98\x80' ] "},
    {"TrailingCommaInArray", "[1,]", "json: invalid character", "[ i1 "},
    {"TrailingCommaInObject", R"({"a":1,})", "json: member name expected", "{ k'a' i1 "},
    {"MissingColon", R"({"a" 1})", "json: colon expected", "{ k'a' "},
    {"MemberNameNotString", "{a:1}", "json: member name expected", "{ "},
    {"CommaInEmptyArray", "[,]", "json: unbalanced brackets", "[ "},
    {"MismatchedClose", "[1}", "json: unbalanced brackets", "[ i1 "},
    {"CloseFirst", "]", "json: unbalanced brackets", ""},
    {"TopLevelScalar", "42", "json: invalid character", ""},
    {"Signature", "\xEF\xBB\xBF{}", "json: invalid character", ""},
    {"TextAfterDocument", "{} x", "json: invalid character", "{ } "},
    {"BadKeyword", "[tru]", "json: invalid keyword", "[ "},
    {"UpperCaseKeyword", "[1,True]", "json: invalid character", "[ i1 "},
    {"NumberUnfinishedAtEnd", R"({"a":1)", "", "{ k'a' "},
    {"StringFinishedAtEnd", R"({"a":"x")", "", "{ k'a' s'x' "},
};

class JsonParserGrammar : public testing::TestWithParam<parse_case> {};

// The failure must read the same from feed() and from outcome(), which can still be asked once the
// parse has stopped.
TEST_P(JsonParserGrammar, ReportsEventsAndStopsAtTheFirstBadByte)
{
    const auto& c = GetParam();
    recorder events;
    json_parser parser(events);
    const platform::result<void> fed = parser.feed(c.text);
    // The case's error text decides both checks: feed() has to succeed exactly when that text is
    // empty.
    EXPECT_EQ(fed.ok(), *c.error == '\0');
    EXPECT_EQ(fed.text(), c.error);
    EXPECT_EQ(parser.outcome().text(), c.error);
    EXPECT_EQ(events.log, c.events);
}

// GoogleTest accepts only unique names made of letters, digits and underscores here, which binds
// the name column of the table.
INSTANTIATE_TEST_SUITE_P(Cases, JsonParserGrammar, testing::ValuesIn(parse_cases),
    [](const auto& info) { return std::string(info.param.name); });

// Gives balanced brackets, so depth is the only thing that can be refused: a depth of 2 makes
// "[[]]".
std::string nested_arrays(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonParser, AcceptsTwentyNestedContainersAndRefusesTheTwentyFirst)
{
    recorder ok;
    json_parser twenty(ok);
    EXPECT_TRUE(twenty.feed(nested_arrays(20)));

    recorder deep;
    json_parser twenty_one(deep);
    EXPECT_FALSE(twenty_one.feed(nested_arrays(21)));
    EXPECT_EQ(twenty_one.outcome().error().error, EBADMSG);
    EXPECT_EQ(twenty_one.outcome().text(), "json: nesting deeper than 20 containers");
    // The container that was one too many was still reported.
    std::string opened;
    for (int i = 0; i < 21; ++i)
        opened += "[ ";
    // No "] " follows the 21 openings, because the parse ended at the last opening bracket.
    EXPECT_EQ(deep.log, opened);
}

// The ']' would close the open array if the parser still took bytes. It is refused without an
// event, and the error of the 'x' remains the outcome.
TEST(JsonParser, NothingIsTakenAfterARefusedByte)
{
    recorder events;
    json_parser parser(events);
    EXPECT_FALSE(parser.feed("[1,x"));
    EXPECT_FALSE(parser.feed(']'));
    EXPECT_EQ(parser.outcome().text(), "json: invalid character");
    EXPECT_EQ(events.log, "[ i1 ");
}

// The string has to arrive as one event; if it were handed over in pieces, the log would hold
// several s'...' tokens.
TEST(JsonParser, LongStringOutgrowsTheInitialBuffer)
{
    const std::string text(10'000, 'x');
    recorder events;
    json_parser parser(events);
    EXPECT_TRUE(parser.feed("[\"" + text + "\"]"));
    EXPECT_EQ(events.log, "[ s'" + text + "' ] ");
}

}  // namespace
