// The texts an MP3, an AVI and a TIFF hold in their own tags beside the
// XMP packet (ID3 frames, APE items and the ID3v1 block; the INFO list;
// the IPTC block), which other programs and the program itself read: an
// edit sets them or removes them with the packet, so no reader shows a
// text that was replaced or removed, and no removed text stays in the file.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "writer_checks.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::ffmpeg_tag;
using writer_checks::removing;
using writer_checks::setting;

void write_edits(const std::string& path, const prop::metadata_edits& edits)
{
    const auto result = prop::update_metadata(te::file_path(path), edits, {});
    ASSERT_TRUE(result.ok()) << result.text();
}

// The value of each of exiftool's fields of `path` named `name` (in any
// group), the group first: "[ID3v1] Title=Song".
std::vector<std::string> exiftool_values(const std::string& path, const std::string& name)
{
    std::vector<std::string> values;
    for (const std::string& line : writer_checks::exiftool_fields(path, {})) {
        std::istringstream words(line);
        std::string group;
        std::string field;
        words >> group >> field;
        if (field != name)
            continue;
        const auto colon = line.find(": ");
        values.push_back(group + " " + field + "=" + (colon == std::string::npos ? "" : line.substr(colon + 2)));
    }
    return values;
}

// exiftool's fields of `path` but the packet's, those named `name`, and
// the tag's size and the length it estimates from the audio's bytes.
std::vector<std::string> fields_but(const std::string& path, const std::string& name)
{
    std::vector<std::string> fields;
    for (const std::string& line : writer_checks::exiftool_fields(path, {"[File] ID3Size", "[Composite] Duration"})) {
        std::istringstream words(line);
        std::string group;
        std::string field;
        words >> group >> field;
        if (field != name && !group.starts_with("[XMP-"))
            fields.push_back(line);
    }
    return fields;
}

bool holds(const std::string& path, const std::string& text)
{
    return read_file(path).find(text) != std::string::npos;
}

// An MP3's new title went only into the packet: FFmpeg and exiftool showed
// the old ID3 title, and once the title was removed the program showed the
// old one again. On MP3s of each tag shape (v2.3 with an ID3v1 block, v2.4,
// extended headers, an APE tag beside ID3, two ID3v2 tags one after the
// other), a title set and then removed is what every reader shows, no
// old title stays in the file, and every other field stays.
TEST(XmpInMedia, ATitleSetOnAnMp3IsWhatEveryReaderShowsAndItsRemovalBringsNoOldOneBack)
{
    struct title_case {
        const char* fixture;
        std::vector<std::string> old_titles;
    };
    const title_case cases[] = {
        {"tagged.mp3", {"Song"}},          {"tagged24.mp3", {"Song"}},
        {"extended23.mp3", {"Song"}},      {"extended24.mp3", {"Song"}},
        {"ape.mp3", {"Song", "Old title"}}, {"two-id3.mp3", {"Song", "Old title"}},
    };
    for (const title_case& c : cases) {
        SCOPED_TRACE(c.fixture);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        const std::vector<std::string> others = fields_but(path, "Title");

        write_edits(path, setting(prop::title, "New title"));
        EXPECT_EQ(ffmpeg_tag(path, "title"), "New title\n");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "New title");
        for (const std::string& value : exiftool_values(path, "Title"))
            EXPECT_TRUE(value.ends_with("=New title")) << value;
        EXPECT_EQ(fields_but(path, "Title"), others);

        write_edits(path, removing(prop::title));
        EXPECT_EQ(ffmpeg_tag(path, "title"), "");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "");
        for (const std::string& value : exiftool_values(path, "Title"))
            EXPECT_TRUE(value.ends_with("=")) << value;
        for (const std::string& old : c.old_titles)
            EXPECT_FALSE(holds(path, old)) << old;
        EXPECT_FALSE(holds(path, "New title"));
        EXPECT_EQ(fields_but(path, "Title"), others);
        EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    }
}

// Each text the program reads of an MP3's ID3 frames, set and then
// removed, in a v2.3 tag (Latin-1 and UTF-16 texts) and a v2.4 one
// (UTF-8): FFmpeg and the program read the edit at each step.
TEST(XmpInMedia, EachId3TextSetOrRemovedIsWhatFfmpegAndTheProgramRead)
{
    struct text_case {
        const prop::key* key;
        const char* text;
        const char* ffmpeg_tag;  // what FFmpeg names it
    };
    const text_case cases[] = {
        {prop::artist, "Ärtist Ünder", "artist"}, {prop::album, "Album \xE2\x98\x85", "album"},
        {prop::album_artist, "Band", "album_artist"}, {prop::genre, "Jazz", "genre"},
        {prop::track, "3/12", "track"},          {prop::disk, "1/2", "disc"},
        {prop::year, "2021", "date"},             {prop::comment, "New comment", "comment"},
    };
    for (const char* fixture : {"tagged.mp3", "tagged24.mp3"}) {
        for (const text_case& c : cases) {
            SCOPED_TRACE(std::string(fixture) + " " + c.key->name);
            temp_folder dir;
            const std::string path = copy_fixture(dir, fixture);
            prop::metadata_edits edits;
            if (c.key == prop::year)
                edits.values.set_int(c.key, 2021);
            else if (c.key == prop::track || c.key == prop::disk)
                edits.values.set_pair(c.key, c.text[0] - '0', std::atoi(c.text + 2));
            else
                edits.values.set_string(c.key, c.text);
            write_edits(path, edits);
            EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), std::string(c.text) + "\n");
            EXPECT_EQ(writer_checks::read_back(path).text(c.key, false), c.text);

            write_edits(path, removing(c.key));
            EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "");
            EXPECT_EQ(writer_checks::read_back(path).text(c.key, false), "");
            EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "Song");
        }
    }
}

// A rating set on an MP3 goes into its popularimeter too, which the
// program and other players read; removed, no rating shows.
TEST(XmpInMedia, AnMp3RatingIsItsPopularimeter)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "tagged.mp3");
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 4);
    write_edits(path, edits);
    EXPECT_EQ(writer_checks::read_back(path).get_int(prop::rating, 0), 4);
    const auto popularity = exiftool_values(path, "Popularimeter");
    ASSERT_EQ(popularity.size(), 1u);
    EXPECT_NE(popularity[0].find(" 196"), std::string::npos) << popularity[0];

    write_edits(path, removing(prop::rating));
    EXPECT_EQ(writer_checks::read_back(path).get_int(prop::rating, 0), 0);
    edits.values.set_int(prop::rating, 2);
    write_edits(path, edits);
    EXPECT_EQ(writer_checks::read_back(path).get_int(prop::rating, 0), 2);
}

// An AVI kept the packets a write gave up (renamed "JUNK", their bytes
// as they were) and its INFO list's old title, which FFmpeg reads: a
// title set, a long one set (the packet moves to the end), then removed,
// leaves no text of them in the file, and each step is what FFmpeg and
// the program read; the frames stay.
TEST(XmpInMedia, AnAviKeepsNoTitleAWriteReplacedOrRemoved)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "clip.avi");
    const std::string frames = writer_checks::frame_digests(path);
    const std::string long_title = "Secret place two " + std::string(6000, 'x');

    write_edits(path, setting(prop::title, "Secret place one"));
    EXPECT_EQ(ffmpeg_tag(path, "title"), "Secret place one\n");
    EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "Secret place one");

    // Too long for the room before the pictures, the list ends the file,
    // where exiftool and the program read it and FFmpeg reads no title.
    write_edits(path, setting(prop::title, long_title));
    EXPECT_EQ(exiftool_values(path, "Title"),
              (std::vector<std::string>{"[RIFF] Title=" + long_title, "[XMP-dc] Title=" + long_title}));
    EXPECT_EQ(ffmpeg_tag(path, "title"), "");
    EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), long_title);
    EXPECT_FALSE(holds(path, "Secret place one"));

    write_edits(path, removing(prop::title));
    EXPECT_EQ(ffmpeg_tag(path, "title"), "");
    EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "");
    EXPECT_FALSE(holds(path, "Secret place"));
    EXPECT_EQ(exiftool_values(path, "Title"), std::vector<std::string>());
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
}

// A TIFF's IPTC block (tag 33723), which other programs read beside the
// packet, kept what an edit replaced or removed: the title (ObjectName),
// a keyword, the artist (By-line) and the description (Caption-Abstract),
// set or removed, read the same in exiftool's IPTC view as in the packet,
// and a removed text leaves the file.
TEST(XmpInMedia, ATiffsIptcFollowsTheEdit)
{
    struct iptc_case {
        const char* name;
        prop::metadata_edits edits;
        const char* field;     // exiftool's IPTC name
        const char* expected;  // its value after the edit; empty for none
        const char* gone;      // a text no longer in the file; null for none
    };
    prop::metadata_edits keyword_removed;
    keyword_removed.removed.set_string(prop::tag, "a");
    prop::metadata_edits keyword_added;
    keyword_added.values.set_string(prop::tag, "c");
    const iptc_case cases[] = {
        {"TitleSet", setting(prop::title, "New title"), "ObjectName", "New title", "Old title"},
        {"TitleRemoved", removing(prop::title), "ObjectName", "", "Old title"},
        {"KeywordRemoved", keyword_removed, "Keywords", "b", nullptr},
        {"KeywordAdded", keyword_added, "Keywords", "a, b, c", nullptr},
        {"ArtistSet", setting(prop::artist, "New artist"), "By-line", "New artist", "Old artist"},
        {"DescriptionRemoved", removing(prop::description), "Caption-Abstract", "", "Old caption"},
    };
    for (const iptc_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "iptc.tif");
        write_edits(path, c.edits);
        const std::vector<std::string> expected =
            *c.expected ? std::vector<std::string>{std::string("[IPTC] ") + c.field + "=" + c.expected}
                        : std::vector<std::string>();
        EXPECT_EQ(exiftool_values(path, c.field), expected);
        if (c.gone != nullptr) {
            EXPECT_FALSE(holds(path, c.gone));
        }
        EXPECT_EQ(exiftool_values(path, "ApplicationRecordVersion"),
                  std::vector<std::string>{"[IPTC] ApplicationRecordVersion=4"});
    }
}

}  // namespace
