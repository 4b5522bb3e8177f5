// The Artist and the Comment of a Windows Media file (WMA, WMV), which
// readers take from the file's own Content Description object (its author
// and its description), not from the XMP packet: set or removed, every
// reader shows the edit, or the write fails and the file stays as it was.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "writer_checks.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::ffmpeg_tag;
using writer_checks::removing;
using writer_checks::setting;

// exiftool's fields of `path` but those of the packet and the lengths a
// write changes, and those named in `changed`.
std::vector<std::string> fields_outside_the_packet(const std::string& path, const std::string& changed)
{
    std::vector<std::string> fields = writer_checks::exiftool_fields(path, {changed, "[ASF] FileLength"});
    std::erase_if(fields, [](const std::string& f) { return f.starts_with("[XMP-"); });
    std::sort(fields.begin(), fields.end());
    return fields;
}

// The number of exiftool's lines of `path` for the field "[Group] Name".
long lines_of(const std::string& path, const std::string& field)
{
    const std::vector<std::string> all = writer_checks::exiftool_fields(path, {});
    return std::count_if(all.begin(), all.end(), [&](const std::string& f) { return f.starts_with(field + " "); });
}

// The Artist was written only as the packet's xmpDM:artist and the Comment
// as its xmpDM:logComment, which the toolkit's handler does not copy into
// the file's author and description: the write reported success while
// every reader still showed the old text. Set, then removed, then a title
// written after (the handler must not copy the removed text back), each
// step is what exiftool, FFmpeg and the program read; the other fields and
// the decoded frames stay.
TEST(XmpInMedia, AnArtistOrCommentSetOnAWindowsMediaFileIsWhatEveryReaderShows)
{
    struct text_case {
        const char* name;
        const char* fixture;
        const prop::key* key;
        const char* field;       // exiftool's "[ASF] Name"
        const char* tag;         // the same as "ASF:Name"
        const char* ffmpeg_tag;  // what FFmpeg reads it as
    };
    const text_case cases[] = {
        {"ArtistOfASound", "described.wma", prop::artist, "[ASF] Author", "ASF:Author", "artist"},
        {"CommentOfASound", "described.wma", prop::comment, "[ASF] Description", "ASF:Description", "comment"},
        {"ArtistOfAVideo", "clip.wmv", prop::artist, "[ASF] Author", "ASF:Author", "artist"},
        {"CommentOfAVideo", "clip.wmv", prop::comment, "[ASF] Description", "ASF:Description", "comment"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        const std::vector<std::string> others = fields_outside_the_packet(path, c.field);
        const std::string frames = writer_checks::frame_digests(path);

        auto result = prop::update_metadata(te::file_path(path), setting(c.key, "New text"), {});
        ASSERT_TRUE(result.ok()) << result.text();
        EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), c.tag), "New text");
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "New text\n");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(c.key, "")), "New text");
        EXPECT_EQ(fields_outside_the_packet(path, c.field), others);
        EXPECT_EQ(writer_checks::frame_digests(path), frames);

        result = prop::update_metadata(te::file_path(path), removing(c.key), {});
        ASSERT_TRUE(result.ok()) << result.text();
        result = prop::update_metadata(te::file_path(path), setting(prop::title, "Later title"), {});
        ASSERT_TRUE(result.ok()) << result.text();
        EXPECT_EQ(lines_of(path, c.field), 0);
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(c.key, "")), "");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "Later title");
        EXPECT_EQ(writer_checks::frame_digests(path), frames);
        EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    }
}

// A Windows Media file holds one description, which readers show as the
// Comment and which a Description set fills too: an edit that would leave
// one of the two other than asked is refused, naming both and the type,
// and the file keeps every byte. The same text for both goes through.
TEST(XmpInMedia, ACommentAndADescriptionThatDifferAreRefusedOnAWindowsMediaFile)
{
    struct conflict_case {
        const char* name;
        prop::metadata_edits edits;
    };
    prop::metadata_edits differing = setting(prop::comment, "One");
    differing.values.set_string(prop::description, "Two");
    prop::metadata_edits one_removed = setting(prop::description, "Two");
    one_removed.removed.set_string(prop::comment, "-");
    const conflict_case cases[] = {{"BothSetApart", differing}, {"OneSetTheOtherRemoved", one_removed}};
    for (const conflict_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "described.wma");
        const std::string before = read_file(path);
        const auto result = prop::update_metadata(te::file_path(path), c.edits, {});
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.text().find("Comment"), std::string::npos) << result.text();
        EXPECT_NE(result.text().find("Description"), std::string::npos) << result.text();
        EXPECT_NE(result.text().find("WMA file"), std::string::npos) << result.text();
        EXPECT_EQ(read_file(path), before);
    }

    temp_folder dir;
    const std::string path = copy_fixture(dir, "described.wma");
    prop::metadata_edits same = setting(prop::comment, "Both");
    same.values.set_string(prop::description, "Both");
    const auto result = prop::update_metadata(te::file_path(path), same, {});
    ASSERT_TRUE(result.ok()) << result.text();
    EXPECT_EQ(ffmpeg_tag(path, "comment"), "Both\n");
    EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::comment, "")), "Both");
}

// An Artist the file's author cannot hold as asked never reaches it: the
// author holds at most 65535 bytes of UTF-16, and the toolkit's handler
// quotes a text with a semicolon or doubled blanks (its list form). The
// write reads the author back, finds it other than asked, and fails,
// naming the Artist and the type, the file as it was.
TEST(XmpInMedia, AnArtistTheFileCannotHoldAsAskedIsRefusedAndTheFileKept)
{
    struct artist_case {
        const char* name;
        std::string artist;
    };
    const artist_case cases[] = {
        {"LongerThanTheAuthorHolds", std::string(40000, 'x')},
        {"WithASemicolon", "AC;DC"},
        {"WithDoubledBlanks", "Two  blanks"},
    };
    for (const artist_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "described.wma");
        const std::string before = read_file(path);
        const auto result = prop::update_metadata(te::file_path(path), setting(prop::artist, c.artist), {});
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.text().find("Artist"), std::string::npos) << result.text();
        EXPECT_NE(result.text().find("WMA file"), std::string::npos) << result.text();
        EXPECT_EQ(read_file(path), before);
    }
}

}  // namespace
