// tests/metadata/media_scanner_test.cpp: the choice of reader by extension
// and the Format property, on files.
#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes media fixtures under chosen names into a temporary folder and runs media_scanner::parse
// on the resulting paths. What varies is the file name, so the tests show that the extension picks
// the reader and that the Format property is stored whether or not a reader succeeds. The last
// test calls the MP3 file form directly.
std::string fixture_bytes(const char* name)
{
    return test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/media/" + name);
}

std::string text(const prop::set& set, const prop::key* key) { return set.get_text(key, "(none)"); }

}  // namespace

TEST(MediaScanner, PicksTheReaderByExtensionAndStoresTheFormat)
{
    const test_support::temp_folder folder;
    struct file_case {
        const char* name;
        const char* fixture;
        bool done;
        const char* title;  // what the reader must find
    };
    // Mixed-case extensions must still find their reader. The .ogg and extensionless rows hold the
    // same bytes as song.MP3, yet give no title: the contents do not select a reader.
    const file_case cases[] = {
        {"song.MP3", "id3v1.mp3", true, "Old Title"},
        {"clip.Avi", "clip.avi", true, "AVI Title"},
        {"clip.m4v", "clip.mp4", true, "XMP Title"},
        {"clip.mov", "clip.mov", true, "(none)"},
        {"song.ogg", "id3v1.mp3", false, "(none)"},  // no reader of ours
        {"noextension", "id3v1.mp3", false, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const te::file_path path(folder.write(c.name, fixture_bytes(c.fixture)));
        prop::set set;
        pix::image cover;
        EXPECT_EQ(media_scanner::parse(path, cover, set), c.done);
        EXPECT_EQ(text(set, prop::title), c.title);
        const std::string name = c.name;
        const auto dot = name.rfind('.');
        // The format keeps the spelling of the name: "clip.Avi" has its last dot at index 4, so
        // the expected text is "Avi" from index 5. Without a dot it is empty.
        EXPECT_EQ(std::string(set.get_text(prop::format, "")), dot == std::string::npos ? "" : name.substr(dot + 1));
    }
}

TEST(MediaScanner, UnreadableFilesGiveFalseAndStillTheFormat)
{
    const test_support::temp_folder folder;
    for (const char* name : {"missing.mp3", "missing.avi", "missing.mp4"}) {
        SCOPED_TRACE(name);
        prop::set set;
        pix::image cover;
        EXPECT_FALSE(media_scanner::parse(te::file_path(folder / name), cover, set));
        // Exactly one property means that a failed read leaves nothing but the format behind.
        EXPECT_EQ(set.size(), 1u);
        EXPECT_FALSE(set.is_null(prop::format));
    }
    prop::set empty_set;
    pix::image cover;
    // A file that exists but holds no bytes counts as read for AVI and MP4, unlike a missing one.
    EXPECT_TRUE(media_scanner::parse(te::file_path(folder.write("empty.avi", "")), cover, empty_set));
    EXPECT_TRUE(media_scanner::parse(te::file_path(folder.write("empty.mp4", "")), cover, empty_set));
}

TEST(MediaScanner, FileFormsReadTheCover)
{
    prop::set set;
    pix::image cover;
    // Stops the test on failure, since the cover and genre mean nothing if the file was not read.
    ASSERT_TRUE(media_scanner::parse_mp3(te::file_path(std::string(TSV_FIXTURES_DIR) + "/media/id3v23.mp3"), cover, set));
    EXPECT_EQ(cover.format(), pix::format_jpeg);
    EXPECT_EQ(text(set, prop::genre), "Rock");
}
