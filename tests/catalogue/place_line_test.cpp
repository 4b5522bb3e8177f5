// Splitting place table lines into fields, reading a places line, and the
// 4-byte name keys of the place search.
#include "catalogue/place_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a tab-separated line is cut into fields, how parse_place_line turns those fields into
// an id, coordinates, codes and a name or refuses the line, and how the start of a name is packed
// into a 32-bit key. The line tests pass the result of split_place_fields straight to
// parse_place_line, so they cover both steps. The helper here copies the raw, untrimmed fields
// into strings so that whole lists can be compared.
std::vector<std::string> fields_of(const std::string& line)
{
    const te::place_fields fields = te::split_place_fields(line);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < fields.count; ++i)
        out.push_back(fields.field[i].str());
    return out;
}

TEST(PlaceFields, SplitsAtEveryTabAndKeepsTheRestInTheLastField)
{
    using list = std::vector<std::string>;
    EXPECT_EQ(fields_of(""), list{""});
    EXPECT_EQ(fields_of("a\t\tb "), (list{"a", "", "b "}));
    EXPECT_EQ(fields_of("\t"), (list{"", ""}));

    // 67 tabs make 68 pieces, four more than the 64 fields kept: 0 to 62 split normally and field
    // 63 takes the rest, tabs included.
    std::string line;
    for (int i = 0; i < 67; ++i)
        line += std::to_string(i) + "\t";
    const list fields = fields_of(line);
    ASSERT_EQ(fields.size(), te::max_place_fields);
    EXPECT_EQ(fields[62], "62");
    EXPECT_EQ(fields[63], "63\t64\t65\t66\t");
}

TEST(PlaceFields, TextIsTrimmedAndAbsentFieldsAreNull)
{
    // A blank field that is present trims to empty, while one past the last tab is null, so the
    // two can be told apart.
    const te::place_fields fields = te::split_place_fields(" GB \t  \tEngland\r");
    EXPECT_EQ(fields.text(0).view(), "GB");
    EXPECT_TRUE(fields.text(1).empty());
    EXPECT_FALSE(fields.text(1).is_null());
    EXPECT_EQ(fields.text(2).view(), "England");
    EXPECT_TRUE(fields.text(3).is_null());
}

TEST(PlaceLine, ReadsIdCoordinatesCodesAndName)
{
    const auto line = te::parse_place_line(te::split_place_fields("id 2988507\t48.85341\t-2.3488e0\t11\tFR\tx\t Paris \tLutetia"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id, 2988507u);
    EXPECT_DOUBLE_EQ(line->latitude, 48.85341);
    EXPECT_DOUBLE_EQ(line->longitude, -2.3488);
    EXPECT_EQ(line->state_code.view(), "11");
    EXPECT_EQ(line->country_code.view(), "FR");
    EXPECT_EQ(line->name.view(), "Paris");
}

TEST(PlaceLine, RefusesLinesWithoutPlaceOrName)
{
    // Refused for, in order: an empty line, no name field, no latitude, latitude over 90,
    // longitude under -180, 1e3 read as 1000, infinity, hexadecimal, a second point and a blank
    // name.
    for (const char* text : {"", "1\t2\t3\t4\t5\t6", "1\t\t3\t\t\t\tName", "1\t90.5\t0\t\t\t\tName",
                             "1\t0\t-181\t\t\t\tName", "1\t1e3\t0\t\t\t\tName", "1\tinf\t0\t\t\t\tName",
                             "1\t0x10\t0\t\t\t\tName", "1\t1.5.2\t0\t\t\t\tName", "1\t1\t0\t\t\t\t \t"}) {
        EXPECT_FALSE(te::parse_place_line(te::split_place_fields(text))) << text;
    }
    EXPECT_TRUE(te::parse_place_line(te::split_place_fields("1\t-90\t180\t\t\t\tPole")));
}

struct key_case {
    const char* name;
    const char* text;
    std::uint32_t key;
};

// The first folded character lands in the highest byte: l, o, n, d give 6C 6F 6E 64.
const key_case key_cases[] = {
    {"FourLettersFolded", "LONDON", 0x6C6F6E64},
    {"ShortWordZeroFilled", "bo", 0x626F0000},
    {"AccentsFolded", "Île", 0x696C6500},
    {"TrimmedFirst", "  Ab", 0x61620000},
    {"FourByteCharacterIsQuestionMarks", "\xF0\x9F\x98\x80", 0x3F3F3F3F},
    {"Empty", "", 0},
};

class NamePrefixKey : public testing::TestWithParam<key_case> {};

TEST_P(NamePrefixKey, FoldsTheFirstFourCharacters)
{
    EXPECT_EQ(te::name_prefix_key(GetParam().text), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Names, NamePrefixKey, testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
