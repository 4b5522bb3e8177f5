// Tests of folder listings over a generated tree: wildcards, hidden entries,
// depth-first order, symbolic-link loops and long or odd names.
#include "foundation/item_selector.h"
#include "foundation/wildcard.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using test_support::temp_folder;

// "abcbc" against "a*bc" needs backtracking: the first "bc" fits but leaves text over, so the star
// has to take it in and try again. In the last row the letters differ in the bytes 0x89 and 0xA9,
// which are 0x20 apart just like "A" and "a", yet must not match.
TEST(WildcardMatch, StarMatchesAnyRunAndQuestionMarkIsLiteral)
{
    const struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"img_0001.jpg", "IMG*.JPG", true},
        {"ab", "a*b", true},
        {"axb", "a*b", true},
        {"aab", "a*b", true},
        {"abx", "a*b", false},
        {"abcbc", "a*bc", true},
        {"x.jpg", "*.jp?", false},
        {"x.jp?", "*.jp?", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"a", "**", true},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*i*s*x", false},
        {"\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9*.JPG", true},
        {"\xC3\x89t\xC3\xA9.jpg", "\xC3\xA9*.jpg", false},  // only A-Z fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(str::wildcard_match(c.name, c.pattern), c.match);
    }
    // Two null pointers match, as two empty strings do.
    EXPECT_TRUE(str::wildcard_match(nullptr, nullptr));
}

// The files of a listing as paths relative to `root`, in listing order.
std::vector<std::string> relative(const std::vector<te::listed_file>& files, const std::string& root)
{
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.path.str().substr(root.size() + 1));
    return out;
}

// Takes a copy, so the caller's listing order survives; the result is in byte order.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture object for each test, so links and files that one test adds to
// the tree are not there in the next.
class FolderListing : public testing::Test {
protected:
    void SetUp() override
    {
        // Each file holds its own name as content, which gives it a known size: "ab" is 2 bytes
        // long. Ten of these files are visible; .hidden.jpg and .hiddendir/e.jpg are not.
        for (const char* name : {"img_0001.jpg", "ab", "axb", "aab", "abx", "x.jpg", ".hidden.jpg",
                                 "sub/a.jpg", "sub/deeper/b.jpg", "sub/deeper/deepest/c.jpg",
                                 "other/d.jpg", ".hiddendir/e.jpg"})
            tree.write(name, name);
        // A legal folder name, distinct from the entries "." and "..". The folder listings are
        // expected to leave it out.
        std::filesystem::create_directory(tree / "...");
    }

    // The text is appended to the tree's path as it is, so it starts with a slash, or is empty to
    // select the tree's top folder.
    te::item_selector selector(const std::string& text) const
    {
        te::item_selector s;
        s.parse((tree.path() + text).c_str());
        return s;
    }

    temp_folder tree;
};

TEST_F(FolderListing, WildcardsApplyToFileNames)
{
    const std::map<std::string, std::vector<std::string>> cases = {
        {"/IMG*.JPG", {"img_0001.jpg"}},
        {"/a*b", {"aab", "ab", "axb"}},
        {"/*.jp?", {}},
        {"/*.*", {"aab", "ab", "abx", "axb", "img_0001.jpg", "x.jpg"}},
        {"/**/*.jpg", {"img_0001.jpg", "other/d.jpg", "sub/a.jpg", "sub/deeper/b.jpg",
                       "sub/deeper/deepest/c.jpg", "x.jpg"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Sorted before comparing, because the order of files within a folder is not part of what
        // is tested here.
        EXPECT_EQ(sorted(relative(selector(text).list_files(false), tree.path())), expected);
    }
}

TEST_F(FolderListing, HiddenEntriesFollowTheSetting)
{
    const auto shown = relative(selector("/**").list_files(true), tree.path());
    const auto plain = relative(selector("/**").list_files(false), tree.path());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ".hidden.jpg"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ".hiddendir/e.jpg"), 1);
    // The two extra files are .hidden.jpg and the one inside .hiddendir, so the setting must also
    // govern which folders are entered.
    EXPECT_EQ(shown.size(), plain.size() + 2);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), ".hiddendir/e.jpg"), 0);

    std::set<std::string> folders;
    for (const auto& f : selector("").list_folders(false))
        folders.insert(f.folder.str().substr(tree.path().size() + 1));
    EXPECT_EQ(folders, (std::set<std::string>{"other", "sub"}));  // no "...", no hidden
    // other, sub and .hiddendir: the folder "..." stays out even when hidden entries are shown.
    EXPECT_EQ(selector("").list_folders(true).size(), 3u);
    // A recursive selector offers no subfolders at all, whatever the hidden setting.
    EXPECT_TRUE(selector("/**").list_folders(true).empty());
}

TEST_F(FolderListing, RecursiveListingIsDepthFirst)
{
    const auto files = relative(selector("/**").list_files(false), tree.path());
    std::vector<std::string> order;  // folders in the order their files came
    for (const auto& f : files) {
        const auto slash = f.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : f.substr(0, slash);
        // Collapses neighbours only. A folder whose files came in two separate runs would be
        // entered twice, which makes order longer than the set built from it below.
        if (order.empty() || order.back() != folder)
            order.push_back(folder);
    }
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.front(), "");  // the selector's own folder first
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), order.size());  // one run each
    // Gives order.size() for an absent folder. Whether other or sub comes first is left open; only
    // the positions relative to sub are checked.
    const auto at = [&](const std::string& f) { return std::find(order.begin(), order.end(), f) - order.begin(); };
    EXPECT_EQ(at("sub/deeper"), at("sub") + 1);
    EXPECT_EQ(at("sub/deeper/deepest"), at("sub") + 2);  // a sibling comes only after all of sub
}

TEST_F(FolderListing, SymbolicLinkLoopsEnd)
{
    // This link leads back to the top of the tree and would never end if followed blindly. The
    // next one offers the files of sub by a second route.
    std::filesystem::create_directory_symlink(tree.path(), tree / "sub/back");
    std::filesystem::create_directory_symlink(tree / "sub", tree / "other/to-sub");
    const auto files = relative(selector("/**").list_files(false), tree.path());
    // Ten is the count of visible files without the links, so nothing may be listed a second time
    // through them.
    EXPECT_EQ(files.size(), 10u);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());
}

TEST_F(FolderListing, LongAndOddNamesAreListedWhole)
{
    std::string euros;
    for (int i = 0; i < 85; ++i)
        euros += "\xE2\x82\xAC";  // 255 bytes
    // 85 characters of 3 bytes make 255, the longest file name common Linux file systems accept,
    // so a shorter name buffer would cut it.
    tree.write("names/" + euros, "x");
    // The byte 0xFF never occurs in valid UTF-8; the name must come back byte for byte, not
    // repaired or skipped.
    tree.write("names/bad\xFF.jpg", "x");
    const auto files = sorted(relative(selector("/names").list_files(false), tree.path()));
    EXPECT_EQ(files, (std::vector<std::string>{"names/bad\xFF.jpg", "names/" + euros}));
}

TEST_F(FolderListing, RecordsCarryTheFileFacts)
{
    const auto files = selector("/a*b").list_files(false);
    // Looks the record up by name, since "/a*b" also finds "aab" and "axb" in no fixed order. The
    // std::string makes this a comparison of text, not of pointers.
    const auto ab = std::find_if(files.begin(), files.end(),
                                 [](const te::listed_file& f) { return std::string(f.path.name().c_str()) == "ab"; });
    ASSERT_NE(ab, files.end());
    EXPECT_EQ(ab->size, 2u);
    EXPECT_NE(ab->modified.value(), 0u);
    EXPECT_NE(ab->created.value(), 0u);
    EXPECT_EQ(ab->attributes & 0x10u, 0u);
}

TEST_F(FolderListing, KnownFilesAreLookedForInTheFolderOnly)
{
    const auto is_jpeg = [](const char* name) { return str::wildcard_match(name, "*.jpg"); };
    EXPECT_TRUE(selector("").has_known_files(false, is_jpeg));
    // The folder does hold JPEG files, but the selector's wildcard admits just ab, aab and axb.
    EXPECT_FALSE(selector("/a*b").has_known_files(false, is_jpeg));
    // The tree has no other/to, and d.jpg in the folder above it must not count.
    EXPECT_FALSE(selector("/other/to").has_known_files(false, is_jpeg));
    EXPECT_TRUE(selector("/other").has_known_files(false, is_jpeg));
    EXPECT_FALSE(selector("/.h*").has_known_files(false, is_jpeg));
    EXPECT_TRUE(selector("/.h*").has_known_files(true, is_jpeg));
    // b.jpg lies in this folder, so the result depends on the caller's predicate and not on a
    // built-in idea of known files.
    EXPECT_FALSE(selector("/sub/deeper").has_known_files(false, [](const char*) { return false; }));
}

TEST(FolderListingMissing, MissingFolderGivesNothing)
{
    te::item_selector selector;
    selector.parse("/nonexistent/tessavorin/**");
    EXPECT_TRUE(selector.list_files(true).empty());
    // A recursive selector lists no folders even where they exist, so with the flag left on the
    // next check would pass without testing the absent folder.
    selector.recursive = false;
    EXPECT_TRUE(selector.list_folders(true).empty());
}

}  // namespace
