// Tests of selector parsing and printing with '/' paths.
#include "foundation/item_selector.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Each case parses a text into a folder, a wildcard and a recursive flag, prints the selector and
// parses the print again, so that printing is shown to lose nothing. Two separate tests cover what
// a second parse leaves in a used selector, and which texts name a folder that exists.
struct selector_case {
    const char* name;
    const char* text;
    const char* folder;
    const char* wildcard;
    bool recursive;
    const char* printed;
};

const selector_case selector_cases[] = {
    {"Folder", "/photos", "/photos", "*.*", false, "/photos"},
    {"Wildcard", "/photos/*.jpg", "/photos", "*.jpg", false, "/photos/*.jpg"},
    {"Recursive", "/photos/**", "/photos", "*.*", true, "/photos/**"},
    {"RecursiveWildcard", "/photos/**/*.jpg", "/photos", "*.jpg", true, "/photos/**/*.jpg"},
    {"RootRecursive", "/**", "/", "*.*", true, "/**"},
    {"RootWildcard", "/*.png", "/", "*.png", false, "/*.png"},
    {"AllFilesWildcardIsLeftOut", "/photos/*.*", "/photos", "*.*", false, "/photos"},
    {"WildcardOnly", "*.jpg", "", "*.jpg", false, "/*.jpg"},
    {"QuestionMarkMakesAWildcard", "/photos/img?.jpg", "/photos", "img?.jpg", false, "/photos/img?.jpg"},
    {"TrailingSlash", "/photos/", "/photos", "*.*", false, "/photos"},
    {"BackslashIsAName", "/a\\b/**", "/a\\b", "*.*", true, "/a\\b/**"},
    {"OneByteChangesNothing", "x", "", "*.*", false, ""},
};

class SelectorText : public testing::TestWithParam<selector_case> {};

TEST_P(SelectorText, ParsesAndPrints)
{
    const auto& c = GetParam();
    te::item_selector selector;
    selector.parse(c.text);
    EXPECT_EQ(selector.folder.str(), c.folder);
    EXPECT_STREQ(selector.wildcard.c_str(), c.wildcard);
    EXPECT_EQ(selector.recursive, c.recursive);
    EXPECT_EQ(selector.str(), c.printed);

    if (selector.folder.is_empty())
        return;
    te::item_selector again;
    again.parse(selector.str().c_str());
    EXPECT_EQ(again.folder, selector.folder);
    EXPECT_STREQ(again.wildcard.c_str(), selector.wildcard.c_str());
    EXPECT_EQ(again.recursive, selector.recursive);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectorText, testing::ValuesIn(selector_cases),
    [](const auto& info) { return std::string(info.param.name); });

// Parsing a plain folder replaces only the folder, so code that reuses a selector carries the old
// wildcard and flag along; a new selector starts from "*.*" and false.
TEST(SelectorText, FolderTextKeepsEarlierWildcardAndFlag)
{
    te::item_selector selector;
    selector.parse("/photos/**/*.jpg");
    selector.parse("/videos");
    EXPECT_EQ(selector.folder.str(), "/videos");
    EXPECT_STREQ(selector.wildcard.c_str(), "*.jpg");
    EXPECT_TRUE(selector.recursive);
}

TEST(SelectorText, ExistingFolderText)
{
    test_support::temp_folder folder;
    EXPECT_TRUE(te::is_existing_folder_text(folder.path().c_str()));
    // Only the folder part has to exist; no .jpg file was made here.
    EXPECT_TRUE(te::is_existing_folder_text((folder.path() + "/**/*.jpg").c_str()));
    EXPECT_FALSE(te::is_existing_folder_text((folder / "missing").c_str()));
    EXPECT_FALSE(te::is_existing_folder_text("photos"));
    EXPECT_TRUE(te::is_existing_folder_text("/"));
    EXPECT_TRUE(te::is_existing_folder_text("//"));
    EXPECT_FALSE(te::is_existing_folder_text(nullptr));
}

}  // namespace
