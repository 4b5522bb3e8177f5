// Names from web services made into file names: separators, control
// characters and leading dots never reach the file system, and long names
// are cut on a character boundary with their extension kept.
#include "foundation/web_file_name.h"

#include "foundation/file_path.h"

#include <gtest/gtest.h>

#include <string>

namespace web_file_name_test {

// Checks how te::clean_web_file_name turns a given name and a fallback into one file name, and how
// te::numbered_file_name puts a number before the extension. The table covers the replacement
// rules and the order of choice: the given name, then the fallback, then "download". The later
// tests build names longer than te::max_name and check what the cut keeps.
struct clean_case {
    const char* name;
    // A std::string and not a pointer, so that a row can hold a NUL byte by giving its length.
    std::string given;
    std::string fallback;
    std::string expected;
};

// Slashes become underscores and leading dots go: "../../x.jpg" turns into ".._.._x.jpg" and then
// "_.._x.jpg", where the inner dots stay.
const clean_case clean_cases[] = {
    {"PlainNameKept", "IMG_1.jpg", "", "IMG_1.jpg"},
    {"SlashesReplaced", "a/b/c.jpg", "", "a_b_c.jpg"},
    {"ParentPathFlattened", "../../x.jpg", "", "_.._x.jpg"},
    {"NulReplaced", std::string("a\0b.jpg", 7), "", "a_b.jpg"},
    {"ControlsReplaced", "a\tb\x1f" "c\x7f.jpg", "", "a_b_c_.jpg"},
    {"LeadingDotsAndBlanksDropped", " . ..bashrc", "", "bashrc"},
    {"OnlyDotsUseTheFallback", "..", "AF1Qip", "AF1Qip"},
    {"EmptyUsesTheFallback", "", "AF1Qip", "AF1Qip"},
    {"BadFallbackCleanedToo", "", "../id", "_id"},
    {"NothingLeft", "...", "", "download"},
    {"NonAsciiKept", "Zürich été.jpg", "", "Zürich été.jpg"},
};

class CleanWebFileName : public testing::TestWithParam<clean_case> {};

TEST_P(CleanWebFileName, GivesOneSafeName)
{
    const clean_case& c = GetParam();
    EXPECT_EQ(te::clean_web_file_name(c.given, c.fallback), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, CleanWebFileName, testing::ValuesIn(clean_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CleanWebFileNameLength, CutsOnACharacterBoundaryKeepingTheExtension)
{
    std::string long_name;
    for (int i = 0; i < 200; ++i)
        long_name += "é";  // two bytes each
    const std::string cleaned = te::clean_web_file_name(long_name + ".jpeg");
    EXPECT_LE(cleaned.size(), te::max_name);
    // The 400 bytes of two-byte letters may not fill the room before ".jpeg" exactly, so the
    // result may be one byte short of the limit but no more.
    EXPECT_GE(cleaned.size(), te::max_name - 1);
    EXPECT_TRUE(cleaned.ends_with("é.jpeg")) << "whole characters, extension kept";

    const std::string odd_extension = te::clean_web_file_name("a." + std::string(300, 'x'));
    EXPECT_EQ(odd_extension.size(), te::max_name) << "an extension too long to keep is cut like the rest";
}

TEST(NumberedFileName, StaysWithinTheLimit)
{
    EXPECT_EQ(te::numbered_file_name("IMG_1", 2, ".jpg"), "IMG_1.2.jpg");
    EXPECT_EQ(te::numbered_file_name("scan", 1, ""), "scan.1");
    // Uncut, this would be 260 + 3 + 4 = 267 bytes. The stem has to give way, since losing the
    // number would make numbered names collide.
    const std::string numbered = te::numbered_file_name(std::string(260, 'x'), 12, ".jpg");
    EXPECT_EQ(numbered.size(), te::max_name);
    EXPECT_TRUE(numbered.ends_with("x.12.jpg"));
}

}  // namespace web_file_name_test
