// Splitting path texts into folder and name at the last '/'.
#include "platform/path_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct split_case {
    const char* name;
    const char* path;
    const char* folder;  // with "." for a bare name
    const char* leaf;
};

// The cut is at the last '/': "/home/a/" gives "/home/a" and an empty name. When that slash is the
// first character, as in "/IMG_1.jpg", the folder stays "/" and does not become empty.
const split_case split_cases[] = {
    {"FileInFolder", "/home/a/IMG_1.jpg", "/home/a", "IMG_1.jpg"},
    {"FileInRoot", "/IMG_1.jpg", "/", "IMG_1.jpg"},
    {"Root", "/", "/", ""},
    {"TrailingSlash", "/home/a/", "/home/a", ""},
    {"BareName", "IMG_1.jpg", ".", "IMG_1.jpg"},
    {"Relative", "a/b.jpg", "a", "b.jpg"},
    {"BackslashIsANameCharacter", "/x/a\\b:c.jpg", "/x", "a\\b:c.jpg"},
    {"Empty", "", ".", ""},
};

class PathParts : public testing::TestWithParam<split_case> {};

TEST_P(PathParts, SplitsAtTheLastSlash)
{
    const split_case& c = GetParam();
    // Called without a second argument, so a path with no slash, the empty one included, must give
    // ".".
    EXPECT_EQ(platform::folder_of(c.path), c.folder);
    EXPECT_EQ(platform::name_of(c.path), c.leaf);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathParts, testing::ValuesIn(split_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathPartsNoFolder, ABareNameGivesTheCallersStandIn)
{
    // The second argument replaces the default "." and may be empty, which lets a caller tell a
    // bare name from a path with a folder.
    EXPECT_EQ(platform::folder_of("IMG_1.jpg", "/"), "/");
    EXPECT_EQ(platform::folder_of("IMG_1.jpg", ""), "");
    EXPECT_EQ(platform::folder_of("/a/IMG_1.jpg", ""), "/a") << "only a bare name takes the stand-in";
}

}  // namespace
