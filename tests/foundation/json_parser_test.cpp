// Tests of the push JSON parser: the grammar it accepts and the error code of
// the first byte it refuses, seen through a recorder of its events.
#include "foundation/json_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using te::util::json::json_parser;
using te::util::json::parse_error;

// Writes every event as a short token, so a whole parse reads as one text.
class recorder final : public te::util::json::json_events_i {
public:
    std::string log;
    void begin_array() override { log += "[ "; }
    void end_array() override { log += "] "; }
    void begin_object() override { log += "{ "; }
    void end_object() override { log += "} "; }
    void integer(std::int32_t n) override { log += "i" + std::to_string(n) + " "; }
    void real(double d) override { log += "r" + std::to_string(d) + " "; }
    void null() override { log += "null "; }
    void boolean(bool b) override { log += b ? "true " : "false "; }
    void string(std::string_view t) override { log += "s'" + std::string(t) + "' "; }
    void member_name(std::string_view t) override { log += "k'" + std::string(t) + "' "; }
};

struct parse_case {
    const char* name;
    std::string text;
    parse_error error;
    std::string events;  // what was reported before the parse ended
};

const parse_case parse_cases[] = {
    {"EveryKind", R"({"a":[1,2.5,"s",true,false,null],"b":{}})", parse_error::none,
     "{ k'a' [ i1 r2.500000 s's' true false null ] k'b' { } } "},
    {"BlanksEverywhere", " \t\r\n[ 1 , \"x\" ]\n ", parse_error::none, "[ i1 s'x' ] "},
    {"CommentsBetweenTokens", "/* a */[/*b*/1/*c*/,/* d */2 /*e*/]/* f */", parse_error::none,
     "[ i1 i2 ] "},
    {"CommentInObject", "{/*x*/\"a\"/*y*/:/*z*/1}", parse_error::none, "{ k'a' i1 } "},
    {"LineCommentRefused", "[1 // no\n]", parse_error::invalid_character, "[ i1 "},
    {"RealWithoutFraction", "[1., 1.e5, -0.5E-2]", parse_error::none,
     "[ r1.000000 r100000.000000 r-0.005000 ] "},
    {"ZeroWithExponent", "[0e5]", parse_error::invalid_number, "[ "},
    {"LeadingZero", "[01]", parse_error::invalid_number, "[ "},
    {"LoneMinus", "[-]", parse_error::invalid_number, "[ "},
    {"EmptyExponent", "[1e]", parse_error::invalid_number, "[ "},
    {"CommentAfterPoint", "[1./**/]", parse_error::invalid_number, "[ "},
    {"BigIntegerBecomesReal", "[4294967296,-2147483648]", parse_error::none,
     "[ r4294967296.000000 i-2147483648 ] "},
    {"RawTabInString", "[\"a\tb\"]", parse_error::invalid_character, "[ "},
    {"RawLineFeedInString", "[\"a\nb\"]", parse_error::invalid_character, "[ "},
    {"ControlByteOutsideString", std::string("[1,\x01]"), parse_error::invalid_character, "[ i1 "},
    {"BadFirstValue", "[x]", parse_error::unbalanced, "[ "},
    {"Escapes", R"(["\"\\\/\b\f\n\r\t"])", parse_error::none, "[ s'\"\\/\b\f\n\r\t' ] "},
    {"BadEscape", R"(["\x"])", parse_error::invalid_escape, "[ "},
    {"UnicodeEscapes", R"(["\u0041\u00e9\u20AC"])", parse_error::none,
     "[ s'A\xC3\xA9\xE2\x82\xAC' ] "},
    {"NulEscape", R"(["a\u0000b"])", parse_error::none, std::string("[ s'a\0b' ] ", 11)},
    {"SurrogatePair", R"(["\uD83D\uDE00"])", parse_error::none, "[ s'\xF0\x9F\x98\x80' ] "},
    {"LoneLowSurrogate", R"(["\uDE00"])", parse_error::invalid_unicode, "[ "},
    {"HighSurrogateThenText", R"(["\uD83Dx"])", parse_error::invalid_unicode, "[ "},
    {"HighSurrogateThenBmp", R"(["\uD83D\u0041"])", parse_error::invalid_unicode, "[ "},
    {"BadHexDigit", R"(["\u12G4"])", parse_error::invalid_unicode, "[ "},
    {"Utf8PassesThrough", "[\"\xC3\xA9\xF0\x9F\x98\x80\"]", parse_error::none,
     "[ s'\xC3\xA9\xF0\x9F\x98\x80' ] "},
    {"TrailingCommaInArray", "[1,]", parse_error::invalid_character, "[ i1 "},
    {"TrailingCommaInObject", R"({"a":1,})", parse_error::member_name_expected, "{ k'a' i1 "},
    {"MissingColon", R"({"a" 1})", parse_error::colon_expected, "{ k'a' "},
    {"MemberNameNotString", "{a:1}", parse_error::member_name_expected, "{ "},
    {"CommaInEmptyArray", "[,]", parse_error::unbalanced, "[ "},
    {"MismatchedClose", "[1}", parse_error::unbalanced, "[ i1 "},
    {"CloseFirst", "]", parse_error::unbalanced, ""},
    {"TopLevelScalar", "42", parse_error::invalid_character, ""},
    {"Signature", "\xEF\xBB\xBF{}", parse_error::invalid_character, ""},
    {"TextAfterDocument", "{} x", parse_error::invalid_character, "{ } "},
    {"BadKeyword", "[tru]", parse_error::invalid_keyword, "[ "},
    {"UpperCaseKeyword", "[1,True]", parse_error::invalid_character, "[ i1 "},
    {"NumberUnfinishedAtEnd", R"({"a":1)", parse_error::none, "{ k'a' "},
    {"StringFinishedAtEnd", R"({"a":"x")", parse_error::none, "{ k'a' s'x' "},
};

class JsonParserGrammar : public testing::TestWithParam<parse_case> {};

TEST_P(JsonParserGrammar, ReportsEventsAndStopsAtTheFirstBadByte)
{
    const auto& c = GetParam();
    recorder events;
    json_parser parser(events);
    const bool accepted = parser.feed(c.text);
    EXPECT_EQ(accepted, c.error == parse_error::none);
    EXPECT_EQ(parser.error(), c.error);
    EXPECT_EQ(events.log, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonParserGrammar, testing::ValuesIn(parse_cases),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(twenty_one.error(), parse_error::nesting_too_deep);
    // The container that was one too many was still reported.
    std::string opened;
    for (int i = 0; i < 21; ++i)
        opened += "[ ";
    EXPECT_EQ(deep.log, opened);
}

TEST(JsonParser, NothingIsTakenAfterARefusedByte)
{
    recorder events;
    json_parser parser(events);
    EXPECT_FALSE(parser.feed("[1,x"));
    EXPECT_FALSE(parser.feed(']'));
    EXPECT_EQ(parser.error(), parse_error::invalid_character);
    EXPECT_EQ(events.log, "[ i1 ");
}

TEST(JsonParser, LongStringOutgrowsTheInitialBuffer)
{
    const std::string text(10'000, 'x');
    recorder events;
    json_parser parser(events);
    EXPECT_TRUE(parser.feed("[\"" + text + "\"]"));
    EXPECT_EQ(events.log, "[ s'" + text + "' ] ");
}

}  // namespace
