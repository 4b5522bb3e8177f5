// File URIs and the file lists of the clipboard and drag and drop: local
// absolute paths accepted in normal form, everything else refused.
#include "foundation/uri_list.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of URIs through str::local_path_of_uri and compares the decoded path, or expects a
// refusal. The parameterised fixture turns each row into a test of its own, so a new case only
// needs a new row. The tests after it check str::file_uri against that decoder and pass whole
// texts to the two list parsers, which sort their lines into paths and refused entries.
struct uri_case {
    const char* name;
    const char* uri;
    const char* path;  // null: refused
};

const uri_case uri_cases[] = {
    {"Plain", "file:///home/u/a.jpg", "/home/u/a.jpg"},
    {"Localhost", "file://localhost/home/u/a.jpg", "/home/u/a.jpg"},
    {"LocalhostAnyCase", "FILE://LocalHost/a", "/a"},
    {"SingleSlashForm", "file:/home/u/a.jpg", "/home/u/a.jpg"},
    {"EscapesDecodedByteForByte", "file:///a%20b/%C3%A9t%E9", "/a b/\xC3\xA9t\xE9"},
    {"DotsResolved", "file:///a/./b/../c//d/", "/a/c/d"},
    {"NoClimbAboveTheRoot", "file:///../../etc", "/etc"},
    {"RemoteHost", "file://server/share/a.jpg", nullptr},
    {"OtherScheme", "https://example.org/a.jpg", nullptr},
    {"SmbScheme", "smb://server/a.jpg", nullptr},
    {"Relative", "file:a.jpg", nullptr},
    {"BadEscape", "file:///a%2", nullptr},
    {"NotHexEscape", "file:///a%zz", nullptr},
    {"NulByte", "file:///a%00b", nullptr},
    {"Query", "file:///a?b", nullptr},
    {"HostWithoutPath", "file://localhost", nullptr},
};

class LocalPathOfUri : public testing::TestWithParam<uri_case> {};

TEST_P(LocalPathOfUri, AcceptsLocalAbsolutePathsOnly)
{
    const uri_case& c = GetParam();
    const std::optional<std::string> got = str::local_path_of_uri(c.uri);
    if (!c.path) {
        // The optional is dereferenced only when the check fails, which is just when it holds a
        // value to print.
        EXPECT_FALSE(got.has_value()) << *got;
        return;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.path);
}

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Uris, LocalPathOfUri, testing::ValuesIn(uri_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UriList, FileUrisRoundTripEveryByte)
{
    // The percent sign must be escaped as well, or the decoder would take "%d." for a broken
    // escape and refuse the path.
    EXPECT_EQ(str::file_uri("/a b/c%d.jpg"), "file:///a%20b/c%25d.jpg");
    // The byte 0xFF never occurs in UTF-8, so this round trip holds only if paths are treated as
    // bytes and not as text.
    const std::string odd = "/p/\x01\xff name\xC3\xA9.jpg";
    EXPECT_EQ(str::local_path_of_uri(str::file_uri(odd)), odd);
}

TEST(UriList, ListsKeepOrderSkipCommentsAndNameWhatTheyRefuse)
{
    // The blank line gives neither a path nor a refusal, and the last line counts although no line
    // end follows it.
    const str::uri_paths got =
        str::parse_uri_list("# from a file manager\r\nfile:///a.jpg\r\nhttp://x/y.jpg\r\n\r\nfile:///b%20c.jpg");
    EXPECT_EQ(got.paths, (std::vector<std::string>{"/a.jpg", "/b c.jpg"}));
    EXPECT_EQ(got.refused, (std::vector<std::string>{"http://x/y.jpg"}));

    const str::copied_files cut = str::parse_copied_files("cut\nfile:///a.jpg\nfile:///b.jpg\n");
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.files.paths, (std::vector<std::string>{"/a.jpg", "/b.jpg"}));
    const str::copied_files copied = str::parse_copied_files("copy\nfile:///a.jpg");
    EXPECT_FALSE(copied.cut);
    EXPECT_EQ(copied.files.paths.size(), 1U);
    // Without a leading "cut" or "copy" line the first line is already a file, and the list counts
    // as copied.
    const str::copied_files bare = str::parse_copied_files("file:///a.jpg");
    EXPECT_FALSE(bare.cut);
    EXPECT_EQ(bare.files.paths, (std::vector<std::string>{"/a.jpg"}));
}

}  // namespace
