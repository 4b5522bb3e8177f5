// Tests of file paths: splitting, text form, order, derived names,
// temporary files and the validity test.
#include "foundation/file_path.h"

#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

namespace {

using te::file_path;
using te::folder_path;

struct split_case {
    const char* name;
    std::string text;
    const char* folder;
    const char* file;
    // What str() gives back. It may differ from the input: a bare name gains a leading slash and a
    // doubled separator shrinks to one.
    const char* text_form;
};

// The NUL row passes its length of 31, so the text after the zero byte is part of the string; the
// whole path is dropped, not cut at the NUL. The overlong folder is one character above the limit
// because of its slash. Backslash and colon do not separate here.
const split_case split_cases[] = {
    {"Plain", "/photos/a.jpg", "/photos", "a.jpg", "/photos/a.jpg"},
    {"InTheRoot", "/a.jpg", "/", "a.jpg", "/a.jpg"},
    {"BareName", "a.jpg", "", "a.jpg", "/a.jpg"},
    {"TrailingSlashStaysOnTheName", "/photos/", "/", "photos/", "/photos/"},
    {"DoubledSeparator", "/photos//a.jpg", "/photos", "a.jpg", "/photos/a.jpg"},
    {"BackslashIsANameCharacter", "/photos\\2019\\a.jpg", "/", "photos\\2019\\a.jpg", "/photos\\2019\\a.jpg"},
    {"ColonIsANameCharacter", "/x/c:a.jpg", "/x", "c:a.jpg", "/x/c:a.jpg"},
    {"Empty", "", "", "", "/"},
    {"NulGivesTheEmptyPath", std::string("/photos/a.jpg\0/../../etc/passwd", 31), "", "", "/"},
    {"OverlongFolderGivesTheEmptyPath", "/" + std::string(te::max_folder_text, 'f') + "/a.jpg", "", "", "/"},
};

class FilePathSplit : public testing::TestWithParam<split_case> {};

TEST_P(FilePathSplit, SplitsAtTheLastSeparator)
{
    const auto& c = GetParam();
    const file_path path(c.text);
    EXPECT_EQ(path.folder().str(), c.folder);
    EXPECT_STREQ(path.name().c_str(), c.file);
    EXPECT_EQ(path.str(), c.text_form);
}

INSTANTIATE_TEST_SUITE_P(Texts, FilePathSplit, testing::ValuesIn(split_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct order_case {
    const char* name;
    const char* a;
    const char* b;
    // -1 if a comes before b, 0 if they are equal.
    int sign;
};

// Digits compare by value, so img2 precedes img10. "The Sea" sorts as "Sea" and "the.end" as
// "end". Names that are equal apart from case or blanks are ordered by their bytes, with capitals
// first. Folders are decided before names: "/A/img10.jpg" precedes "/a/IMG9.jpg" although 9 is
// less than 10.
const order_case order_cases[] = {
    {"NumbersByValue", "/p/img2.jpg", "/p/img10.jpg", -1},
    {"NameCaseIgnored", "/p/apple.jpg", "/p/Banana.jpg", -1},
    {"ArticleSkipped", "/p/The Sea.jpg", "/p/Sun.jpg", -1},
    {"ArticleNeedsABlankOrDot", "/p/Theatre.jpg", "/p/Tr.jpg", -1},
    {"ArticleBeforeDot", "/p/the.end.jpg", "/p/epsilon.jpg", -1},
    {"CaseVariantsAreDistinct", "/p/IMG.JPG", "/p/img.jpg", -1},
    {"BlanksTieBrokenByBytes", "/p/a b.jpg", "/p/ab.jpg", -1},
    {"FolderFirst", "/a/z.jpg", "/b/a.jpg", -1},
    {"FolderCaseIgnored", "/a/z.jpg", "/B/a.jpg", -1},
    {"FolderCaseVariantsStayApart", "/A/img10.jpg", "/a/IMG9.jpg", -1},
    {"Same", "/p/a.jpg", "/p/a.jpg", 0},
};

class FilePathOrder : public testing::TestWithParam<order_case> {};

TEST_P(FilePathOrder, IsTotalAndAsPeopleExpect)
{
    const auto& c = GetParam();
    const file_path a(c.a), b(c.b);
    // Reduces the result to -1, 0 or 1, since compare promises a sign and not a size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(file_path::compare(a, b)), c.sign);
    // Swapping the arguments must flip the sign, or sorting would depend on the order of the
    // input. Equality has to agree with a result of 0.
    EXPECT_EQ(sign(file_path::compare(b, a)), -c.sign);
    EXPECT_EQ(a == b, c.sign == 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, FilePathOrder, testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilePath, HashKeepsCaseVariantsApart)
{
    // The third path equals the second but is built from folder and name. It must hash alike and
    // merge with it, which leaves two entries.
    const std::unordered_set<file_path> paths{file_path("/p/IMG.JPG"), file_path("/p/img.jpg"),
                                              file_path(folder_path("/p"), "img.jpg")};
    EXPECT_EQ(paths.size(), 2u);
}

struct extension_case {
    const char* name;
    std::string file;
    const char* extension;
    std::string expected;
};

// A name may have 255 characters. 252 with ".jpeg" would be 257, so the name stays unchanged; 251
// with ".jpg" fits exactly. A dot followed by a blank does not start an extension, so the new one
// is appended.
const extension_case extension_cases[] = {
    {"Replaced", "photo.jpeg", "jpg", "photo.jpg"},
    {"DotKept", "photo.jpeg", ".png", "photo.png"},
    {"Appended", "archive", ".zip", "archive.zip"},
    {"BlankAfterDotMeansNoExtension", "my file. old", ".jpg", "my file. old.jpg"},
    {"OnlyTheLastReplaced", "a.tar.gz", "bz2", "a.tar.bz2"},
    {"BackslashIsPartOfTheExtension", "a.b\\c", ".d", "a.d"},
    {"EmptyRemoves", "photo.jpg", "", "photo"},
    {"TooLongLeavesTheName", std::string(252, 'n'), ".jpeg", std::string(252, 'n')},
    {"LongestFits", std::string(251, 'n'), ".jpg", std::string(251, 'n') + ".jpg"},
};

class FilePathExtension : public testing::TestWithParam<extension_case> {};

TEST_P(FilePathExtension, ReplacesOrAppends)
{
    const auto& c = GetParam();
    // The extension may come with or without its dot; an empty one removes the old extension
    // together with the dot.
    const file_path path(folder_path("/p"), c.file, c.extension);
    EXPECT_EQ(path.folder(), folder_path("/p"));
    EXPECT_EQ(std::string(path.name().c_str()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, FilePathExtension, testing::ValuesIn(extension_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilePath, WithoutExtension)
{
    // In ".hidden" the whole name counts as the extension, so nothing of it remains. Of two
    // extensions only the last goes.
    const std::pair<const char*, const char*> cases[] = {
        {"/p/photo.jpg", "/p/photo"},       {"/p/x.tar.gz", "/p/x.tar"}, {"/p/noext", "/p/noext"},
        {"/p/my file. old", "/p/my file. old"}, {"/p/.hidden", "/p/"},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(file_path(given).without_extension().str(), expected);
    }
}

TEST(FilePath, ReplaceStemKeepsFolderAndExtension)
{
    struct stem_case {
        const char* given;
        std::string stem;
        const char* folder;
        const char* name;
    };
    // A slash in the new stem moves the file into a subfolder. Stems that bring the name over 255
    // characters leave the path as it was: 252 plus the 4 of ".jpg" is already one too many.
    const stem_case cases[] = {
        {"/p/photo.jpg", "beach", "/p", "beach.jpg"},
        {"/p/my pic. old", "new", "/p", "new. old"},
        {"/p/noext", "b", "/p", "b"},
        {"/p/a.jpg", "sub/b", "/p/sub", "b.jpg"},
        {"a.jpg", "b", "", "b.jpg"},
        {"/p/a.jpg", std::string(256, 's'), "/p", "a.jpg"},
        {"/p/a.jpg", std::string(252, 's'), "/p", "a.jpg"},
    };
    for (const auto& c : cases) {
        // Shortens the stem, which may have 256 characters, to keep the trace readable.
        SCOPED_TRACE(std::string(c.given) + " <- " + c.stem.substr(0, 20));
        const file_path result = file_path(c.given).replace_stem(c.stem);
        EXPECT_EQ(result.folder().str(), c.folder);
        EXPECT_STREQ(result.name().c_str(), c.name);
    }
}

// The counter value spelled by a temporary name (least significant byte
// first, two hex digits each).
std::uint64_t counter_of(const file_path& path)
{
    const std::string name = path.name().c_str();
    std::uint64_t value = 0;
    // The digits start at offset 11, after the prefix "tessavorin_". Digits "0201" followed by
    // zeros give 0x0102.
    for (int byte = 0; byte < 8; ++byte)
        value |= std::stoull(name.substr(11 + 2 * byte, 2), nullptr, 16) << (8 * byte);
    return value;
}

// The inverse of counter_of, without an extension: 0x0102 is spelled "0201" and then twelve zeros.
std::string name_for(std::uint64_t counter)
{
    std::string name = "tessavorin_";
    // Two hex digits and the terminating zero.
    char digits[3];
    for (int byte = 0; byte < 8; ++byte) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>((counter >> (8 * byte)) & 0xFF));
        name += digits;
    }
    return name;
}

TEST(TempFilePath, ConsecutiveNamesInThePrivateFolder)
{
    const file_path first = file_path::temp(".tmp");
    const file_path second = file_path::temp("tmp");
    ASSERT_FALSE(first.folder().is_empty());
    EXPECT_EQ(first.folder(), second.folder());
    EXPECT_EQ(first.folder().str(), platform::run_temp_folder());
    // Taking the counter out of the name and spelling it again must give the same name, which
    // proves the prefix, the sixteen digits and the extension.
    EXPECT_EQ(std::string(first.name().c_str()), name_for(counter_of(first)) + ".tmp");
    // Calls that meet no existing file use consecutive counters, so no other temporary path may be
    // requested in between.
    EXPECT_EQ(counter_of(second), counter_of(first) + 1);
    EXPECT_EQ(test_support::read_file(first.str()), "") << "created empty";
    // The third call continues the count, and an empty extension adds no dot.
    EXPECT_STREQ(file_path::temp("").name().c_str(), name_for(counter_of(second) + 1).c_str());
}

TEST(TempFilePath, NeverNamesAnExistingFile)
{
    const file_path first = file_path::temp(".jpg");
    // The name the next call would choose. The file is put there first to force a collision.
    const std::string taken = first.folder().str() + "/" + name_for(counter_of(first) + 1) + ".jpg";
    ASSERT_TRUE(platform::write_file_atomic(taken, "someone else's", 14));
    const file_path next = file_path::temp(".jpg");
    EXPECT_NE(next.str(), taken);
    // The taken number is skipped, not reused, so the counter moves by two and the foreign file
    // keeps its content.
    EXPECT_EQ(counter_of(next), counter_of(first) + 2);
    EXPECT_EQ(test_support::read_file(taken), "someone else's");
    // An extension that makes the name too long gives an empty path, which callers can recognise
    // by its empty folder.
    EXPECT_TRUE(file_path::temp(std::string(300, 'x')).folder().is_empty()) << "a name over the limit";
}

struct valid_case {
    const char* name;
    std::string folder;
    std::string file;
    bool valid;
};

// The folder must be absolute, "Computer" in any case, or start with an asterisk as in the cloud
// row. ".." is refused as a whole element but allowed as part of a name like "..x". An empty name
// means the folder itself and is valid as long as the folder is.
const valid_case valid_cases[] = {
    {"Plain", "/photos", "a.jpg", true},
    {"EmptyNameIsTheFolder", "/photos", "", true},
    {"Longest", "/photos", std::string(255, 'n'), true},
    {"TooLong", "/photos", std::string(256, 'n'), false},
    {"PseudoFolder", "Computer", "x", true},
    {"PseudoFolderAnyCase", "computer", "x", true},
    {"CloudFolder", "*account", "x", true},
    {"RelativeFolder", "photos", "x", false},
    {"EmptyFolder", "", "x", false},
    {"EmptyBoth", "", "", false},
    {"ParentInFolder", "/photos/../etc", "x", false},
    {"ParentAtFolderEnd", "/photos/..", "x", false},
    {"DotsInAnElementAreFine", "/photos/..x", "a", true},
    {"NameIsParent", "/photos", "..", false},
    {"NameIsDot", "/photos", ".", false},
    {"Hidden", "/photos", ".x", true},
};

class FilePathValid : public testing::TestWithParam<valid_case> {};

TEST_P(FilePathValid, DecidesWhetherItMayBeCreated)
{
    const auto& c = GetParam();
    // Folder and name are passed separately, so the checks see them as given and not as a split
    // text would divide them.
    EXPECT_EQ(file_path(folder_path(c.folder), c.file).is_valid(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Paths, FilePathValid, testing::ValuesIn(valid_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilePath, EveryReservedCharacterMakesANameInvalid)
{
    // Stricter than splitting: a backslash or colon may occur in a path that is read, but not in a
    // name that is to be created.
    for (const char c : std::string_view("\\/:*?\"<>|")) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(file_path(folder_path("/p"), std::string("a") + c + "b.jpg").is_valid());
    }
    // The explicit lengths keep the zero byte and what follows it in the string. Such a path must
    // be refused, not shortened to "a".
    EXPECT_FALSE(file_path(std::string("/p/a\0.jpg", 9)).is_valid());
    EXPECT_FALSE(file_path(folder_path("/p"), std::string("a\0/../x", 7)).is_valid());
}

}  // namespace
