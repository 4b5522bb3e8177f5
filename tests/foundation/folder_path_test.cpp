// Tests of folder paths: normal form, derived folders, creation and order.
#include "foundation/folder_path.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using te::folder_path;
using test_support::temp_folder;

// given is a std::string, not a C string, so that a row can carry a NUL byte inside its text.
struct text_case {
    const char* name;
    std::string given;
    std::string expected;
};

// The limit counts the leading slash: max_folder_text bytes are kept and one more gives the empty
// folder, not a shortened path. The NUL row is refused as a whole too; cutting it at the NUL would
// quietly name "/a", a different folder.
const text_case normal_forms[] = {
    {"TrailingSlashDropped", "/photos/2019/", "/photos/2019"},
    {"EveryTrailingSlashDropped", "/photos//", "/photos"},
    {"RootKept", "/", "/"},
    {"SlashesOnlyAreTheRoot", "///", "/"},
    {"BackslashIsANameCharacter", "/a\\b\\", "/a\\b\\"},
    {"ColonIsANameCharacter", "/c:/x", "/c:/x"},
    {"RelativeKept", "photos/", "photos"},
    {"PseudoFolder", "Computer", "Computer"},
    {"Empty", "", ""},
    {"LongestKept", "/" + std::string(te::max_folder_text - 1, 'a'), "/" + std::string(te::max_folder_text - 1, 'a')},
    {"TooLongIsEmpty", "/" + std::string(te::max_folder_text, 'a'), ""},
    {"NulIsEmpty", std::string("/a\0/etc", 7), ""},
};

class FolderNormalForm : public testing::TestWithParam<text_case> {};

TEST_P(FolderNormalForm, KeepsOneTextPerFolder)
{
    const auto& c = GetParam();
    const folder_path folder(c.given);
    EXPECT_EQ(folder.str(), c.expected);
    EXPECT_EQ(folder.is_empty(), c.expected.empty());
    // Also shows that normalizing is stable: feeding the normal form in again gives the same
    // folder.
    EXPECT_EQ(folder, folder_path(c.expected)) << "equal folders share one interned text";
}

INSTANTIATE_TEST_SUITE_P(Texts, FolderNormalForm, testing::ValuesIn(normal_forms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderPath, IdentityIsByteExact)
{
    EXPECT_NE(folder_path("/Photos"), folder_path("/photos"));
    // Three texts but two folders, as the last loses its slash and equals the second.
    const std::set<folder_path> folders{folder_path("/Photos"), folder_path("/photos"), folder_path("/photos/")};
    EXPECT_EQ(folders.size(), 2u);
    // The length cuts the text before it is normalized: the first 7 bytes are "/photos".
    EXPECT_EQ(folder_path::from_text("/photos/2019", 7), folder_path("/photos"));
    EXPECT_EQ(folder_path::from_text(nullptr), folder_path());
}

TEST(FolderPath, DisplayOrderIgnoresCaseThenUsesBytes)
{
    EXPECT_LT(te::compare(folder_path("/apple"), folder_path("/Banana")), 0);
    EXPECT_GT(te::compare(folder_path("/Banana"), folder_path("/apple")), 0);
    // Which spelling comes first is left open. The result must be non-zero, since these are
    // different folders, and must change sign when the arguments are swapped, or sorting would be
    // unreliable.
    const int upper_first = te::compare(folder_path("/A"), folder_path("/a"));
    EXPECT_NE(upper_first, 0);
    EXPECT_EQ(te::compare(folder_path("/a"), folder_path("/A")), -upper_first);
    EXPECT_EQ(te::compare(folder_path("/a/"), folder_path("/a")), 0);
}

struct combine_case {
    const char* name;
    std::string folder;
    std::string sub;
    std::string expected;
};

// A slash is added only where one is needed, so neither the root nor a name with its own leading
// slash yields "//". The empty folder acts like the root and gives an absolute path. In the last
// row the name alone fills the limit, so the joined text exceeds it and the result is empty.
const combine_case combine_cases[] = {
    {"Plain", "/photos", "2019", "/photos/2019"},
    {"FromRoot", "/", "photos", "/photos"},
    {"NameWithLeadingSlash", "/photos", "/2019", "/photos/2019"},
    {"SeveralElements", "/photos", "a/b/", "/photos/a/b"},
    {"EmptyNameIsTheFolder", "/photos", "", "/photos"},
    {"FromTheEmptyFolder", "", "a", "/a"},
    {"TooLongIsEmpty", "/photos", std::string(te::max_folder_text, 'x'), ""},
};

class FolderCombine : public testing::TestWithParam<combine_case> {};

TEST_P(FolderCombine, JoinsWithOneSeparator)
{
    const auto& c = GetParam();
    EXPECT_EQ(folder_path(c.folder).combine(c.sub).str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderCombine, testing::ValuesIn(combine_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderPath, ParentRemovesTheLastElement)
{
    // "/" and "" are their own parents, so a loop that climbs must stop when the parent equals the
    // folder. "/a\b" is a single element, because a backslash does not separate.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a"}, {"/a", "/"}, {"/", "/"}, {"a", ""}, {"a/b", "a"}, {"", ""}, {"/a\\b", "/"},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(folder_path(given).parent().str(), expected);
    }
}

TEST(FolderCreateAll, MakesEveryMissingFolder)
{
    temp_folder dir;
    // None of the four levels exists yet, so creating the last one depends on its parents being
    // made first.
    const folder_path deep(dir / "a/b/c/d");
    EXPECT_FALSE(deep.exists());
    ASSERT_TRUE(deep.create_all());
    EXPECT_TRUE(deep.exists());
    EXPECT_TRUE(deep.create_all()) << "an existing folder is fine";
    EXPECT_TRUE(folder_path(dir.path()).ensure_exists());
}

TEST(FolderCreateAll, FailsWithoutEndlessRecursion)
{
    temp_folder dir;
    const std::string file = dir.write("file", "x");
    // In turn: a file where the folder should be, a file in the middle of the path, a relative
    // path, the empty path and a text with a NUL. Climbing from the relative path ends at "",
    // whose parent is "" again, so the climb must not wait for a folder that exists.
    const std::string cases[] = {file, file + "/a/b", "tsv-relative-missing/a", "",
                                  dir.path() + std::string("/missing\0/x", 11)};
    // The explicit length of 11 carries the NUL and the "/x" behind it into the string.
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(folder_path(text).create_all());
    }
    EXPECT_FALSE(folder_path("tsv-relative-missing").ensure_exists()) << "only absolute folders";
    // The refused calls must not have left a folder in the working directory.
    EXPECT_FALSE(std::filesystem::exists("tsv-relative-missing"));
    // The path exists but is a file, and exists() answers for folders only.
    EXPECT_FALSE(folder_path(file).exists());
}

}  // namespace
