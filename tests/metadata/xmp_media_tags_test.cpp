// The texts an MP3, an AVI, a Flash video and a TIFF or DNG hold in their
// own tags beside the XMP packet (ID3 frames, APE items and the ID3v1
// block; the INFO list; onMetaData; the IPTC blocks and the first
// directory's entries), which other programs and the program itself read: an
// edit sets them or removes them with the packet, so no reader shows a
// text that was replaced or removed, and no removed text stays in the file.
#include "metadata/metadata_update.h"

#include "foundation/file_path.h"
#include "foundation/string_pool.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/tag_list.h"
#include "writer_checks.h"

#include "support/run_program.h"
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

// An AVI's INFO list kept every text but the title that an edit replaced
// or removed: once the artist was removed the program showed the old one
// again, and FFmpeg showed the old artist, copyright, comment and genre
// throughout. Each, set and then removed, is what FFmpeg (and the program,
// for those it reads there) shows, the others stay, and no old text stays
// in the file.
TEST(XmpInMedia, EachInfoTextOfAnAviFollowsTheEdit)
{
    struct info_case {
        const prop::key* key;
        const char* ffmpeg_tag;
        const char* old;
        bool program_reads;  // the program's own reader takes it from the list
    };
    const info_case cases[] = {
        {prop::artist, "artist", "Old artist", true},      {prop::copyright, "copyright", "Old copyright", true},
        {prop::comment, "comment", "Old comment", false},  {prop::genre, "genre", "Old genre", false},
    };
    for (const info_case& c : cases) {
        SCOPED_TRACE(c.ffmpeg_tag);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "info.avi");
        const std::string frames = writer_checks::frame_digests(path);
        write_edits(path, setting(c.key, "New text"));
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "New text\n");
        EXPECT_EQ(writer_checks::read_back(path).text(c.key, false), "New text");
        EXPECT_FALSE(holds(path, c.old));

        write_edits(path, removing(c.key));
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "");
        EXPECT_EQ(writer_checks::read_back(path).text(c.key, false), "");
        EXPECT_FALSE(holds(path, "New text"));
        EXPECT_EQ(ffmpeg_tag(path, "title"), "Old title\n");
        if (c.program_reads) {
            EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "Old title");
        }
        EXPECT_EQ(writer_checks::frame_digests(path), frames);
    }
}

// `avi` with a second copy of its INFO list right after the first, as
// files from some tools hold, the form's size grown to match.
std::string with_second_info_list(std::string avi)
{
    const std::size_t list = avi.find("INFO") - 8;
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(avi[at]))
               | static_cast<std::uint32_t>(static_cast<unsigned char>(avi[at + 1])) << 8
               | static_cast<std::uint32_t>(static_cast<unsigned char>(avi[at + 2])) << 16
               | static_cast<std::uint32_t>(static_cast<unsigned char>(avi[at + 3])) << 24;
    };
    const std::uint32_t whole = 8 + le32(list + 4) + (le32(list + 4) & 1);
    avi.insert(list + whole, avi.substr(list, whole));
    const std::uint32_t form = le32(4) + whole;
    for (int i = 0; i < 4; ++i)
        avi[4 + i] = static_cast<char>(form >> (8 * i));
    return avi;
}

// An AVI holding two INFO lists: the edit went into the first alone,
// where the program reads it, while FFmpeg read the second's old texts,
// and a title too long for the first list's room moved it past the
// second, which then failed the write's read-back. Each list takes the
// edit, so every reader reads the new texts and no old one stays; a text
// that one list cannot take in its place is refused, the file as it was.
TEST(XmpInMedia, EveryInfoListOfAnAviFollowsTheEdit)
{
    temp_folder dir;
    const std::string path = dir.write("two.avi", with_second_info_list(read_file(copy_fixture(dir, "info.avi"))));
    prop::metadata_edits edits = setting(prop::title, "New title");
    edits.removed.set_string(prop::artist, "-");
    write_edits(path, edits);
    EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "New title");
    EXPECT_EQ(writer_checks::read_back(path).text(prop::artist, false), "");
    EXPECT_EQ(exiftool_values(path, "Title"), (std::vector<std::string>{"[RIFF] Title=New title",
                                                                         "[RIFF] Title=New title",
                                                                         "[XMP-dc] Title=New title"}));
    EXPECT_EQ(ffmpeg_tag(path, "title"), "New title\n");
    EXPECT_EQ(ffmpeg_tag(path, "artist"), "");
    EXPECT_FALSE(holds(path, "Old title"));
    EXPECT_FALSE(holds(path, "Old artist"));

    const std::string before = read_file(path);
    const auto refused = prop::update_metadata(te::file_path(path), setting(prop::title, std::string(3000, 'x')), {});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(read_file(path), before) << "a refused write leaves the file as it was";
}

// A Photoshop document's IPTC and EXIF resources stayed as they were, so
// a removed artist or tag came back in the program (which reads the IPTC)
// and exiftool showed the old title, artist and keywords. A title set, the
// artist and a keyword removed, then the title removed: the IPTC and EXIF
// entries follow at each step, as the program reads them, a text not
// edited (the EXIF copyright) stays, and no old text stays in the file.
TEST(XmpInMedia, APhotoshopDocumentsIptcAndExifFollowTheEdit)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "texts.psd");
    prop::metadata_edits edits = setting(prop::title, "New title");
    edits.removed.set_string(prop::artist, "-");
    te::add_tag_props(edits, {}, {str::string_pool::instance().intern(str::text_range("a"))});
    write_edits(path, edits);
    const auto fields = [&](const std::vector<std::string>& names) {
        std::vector<std::string> values;
        for (const std::string& name : names)
            for (const std::string& value : exiftool_values(path, name))
                if (!value.starts_with("[XMP-"))
                    values.push_back(value);
        return values;
    };
    const std::vector<std::string> names{"ObjectName", "By-line", "Keywords", "Artist", "XPTitle", "Copyright"};
    EXPECT_EQ(fields(names), (std::vector<std::string>{"[IPTC] ObjectName=New title", "[IPTC] Keywords=b",
                                                       "[IFD0] XPTitle=New title", "[IFD0] Copyright=Old copyright"}));
    prop::set read = writer_checks::read_back(path);
    EXPECT_EQ(read.text(prop::title, false), "New title");
    EXPECT_EQ(read.text(prop::artist, false), "");
    EXPECT_EQ(read.text(prop::tag, false), "b");
    EXPECT_FALSE(holds(path, "Old title"));
    EXPECT_FALSE(holds(path, "Old artist"));

    write_edits(path, removing(prop::title));
    EXPECT_EQ(fields(names), (std::vector<std::string>{"[IPTC] Keywords=b", "[IFD0] Copyright=Old copyright"}));
    EXPECT_EQ(writer_checks::read_back(path).text(prop::title, false), "");
    EXPECT_FALSE(holds(path, "New title"));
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

// The file positions `path`'s onMetaData gives for its key frames, as
// exiftool reads them.
std::vector<std::size_t> key_frame_positions(const std::string& path)
{
    std::vector<std::size_t> positions;
    for (const std::string& value : exiftool_values(path, "KeyFramePositions")) {
        std::istringstream numbers(value.substr(value.find('=') + 1));
        for (std::string number; numbers >> number;)
            positions.push_back(static_cast<std::size_t>(std::stoul(number)));
    }
    return positions;
}

// A Flash video kept its onMetaData texts, which FFmpeg, exiftool and the
// program (which takes them over the packet's) show: the title stayed the
// old one after a new title or its removal. Each step, a new title, a
// longer one, one too long for FFmpeg to read there (the packet alone
// holds it, and FFmpeg still reads the entries after it), then the title
// and the artist removed, is what every reader shows, and no replaced
// text stays. The key frames' file positions, which the toolkit's packet
// tag moved, still point at key frames (video tags), and the pictures
// stay.
TEST(XmpInMedia, AFlashVideosOwnTextsFollowTheEdit)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "keyframes.flv");
    const std::string frames = writer_checks::frame_digests(path);
    const std::string too_long = "Third " + std::string(3000, 'x');
    struct flv_step {
        prop::metadata_edits edits;
        std::string title;         // onMetaData's, as FFmpeg and exiftool read it
        std::string shown;         // the program's
        const char* artist;        // FFmpeg's
        std::vector<const char*> gone;
    };
    prop::metadata_edits both_removed = removing(prop::title);
    both_removed.removed.set_string(prop::artist, "-");
    const flv_step steps[] = {
        {setting(prop::title, "First"), "First", "First", "Old artist\n", {"Old title"}},
        {setting(prop::title, "Second, a longer one"), "Second, a longer one", "Second, a longer one", "Old artist\n", {"First"}},
        {setting(prop::title, too_long), "", too_long, "Old artist\n", {"Second, a"}},
        {both_removed, "", "", "", {"Third", "Old artist"}},
    };
    for (const flv_step& step : steps) {
        SCOPED_TRACE(step.shown.substr(0, 20));
        write_edits(path, step.edits);
        EXPECT_EQ(ffmpeg_tag(path, "title"), step.title.empty() ? "" : step.title + "\n");
        EXPECT_EQ(ffmpeg_tag(path, "artist"), step.artist);
        std::vector<std::string> titles;
        if (!step.title.empty())
            titles.push_back("[Flash] Title=" + step.title);
        if (!step.shown.empty())
            titles.push_back("[XMP-dc] Title=" + step.shown);
        EXPECT_EQ(exiftool_values(path, "Title"), titles);
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), step.shown);
        for (const char* old : step.gone)
            EXPECT_FALSE(holds(path, old)) << old;
        const std::string bytes = read_file(path);
        const std::vector<std::size_t> positions = key_frame_positions(path);
        EXPECT_EQ(positions.size(), 3u);
        for (const std::size_t at : positions)
            EXPECT_TRUE(at < bytes.size() && bytes[at] == 9) << at;
        EXPECT_EQ(writer_checks::frame_digests(path), frames);
        EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    }
    EXPECT_EQ(ffmpeg_tag(path, "comment"), "Old comment\n") << "a text not edited stays";
}

// A TIFF's first directory kept the texts an edit replaced or removed,
// which exiftool, Windows and other programs show beside the packet: the
// artist (Artist, XPAuthor), the copyright, the title and comment (XPTitle,
// XPComment), the description (ImageDescription), the keywords
// (XPKeywords: a removed one goes, an added one joins), the rating. Each
// follows the edit, no replaced text stays, and every other field of the
// file stays as it was.
TEST(XmpInMedia, ATiffsOwnEntriesFollowTheEdit)
{
    struct entry_case {
        const char* name;
        prop::metadata_edits edits;
        std::vector<std::string> expected;  // exiftool's "[IFD0] Name=value" of the entries that change
        std::vector<std::string> changed;   // their names
        const char* gone;                   // a text no longer in the file; null for none
    };
    prop::metadata_edits keywords;
    te::add_tag_props(keywords, {str::string_pool::instance().intern(str::text_range("c"))}, {str::string_pool::instance().intern(str::text_range("A"))});
    prop::metadata_edits rating;
    rating.values.set_int(prop::rating, 4);
    const entry_case cases[] = {
        {"ArtistSet", setting(prop::artist, "New artist"), {"[IFD0] Artist=New artist", "[IFD0] XPAuthor=New artist"},
         {"Artist", "XPAuthor"}, "Old artist"},
        {"ArtistRemoved", removing(prop::artist), {}, {"Artist", "XPAuthor"}, "Old artist"},
        {"CopyrightSet", setting(prop::copyright, "New copyright"), {"[IFD0] Copyright=New copyright"}, {"Copyright"},
         "Old copyright"},
        {"CopyrightRemoved", removing(prop::copyright), {}, {"Copyright"}, "Old copyright"},
        {"TitleSet", setting(prop::title, "New title"), {"[IFD0] XPTitle=New title"}, {"XPTitle"}, nullptr},
        {"CommentRemoved", removing(prop::comment), {}, {"XPComment"}, nullptr},
        {"DescriptionSet", setting(prop::description, "New caption"), {"[IFD0] ImageDescription=New caption"},
         {"ImageDescription"}, "Old caption"},
        {"Keywords", keywords, {"[IFD0] XPKeywords=b;c"}, {"XPKeywords"}, nullptr},
        {"Rating", rating, {"[IFD0] Rating=4", "[IFD0] RatingPercent=80"}, {"Rating", "RatingPercent"}, nullptr},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, "exif-texts.tif");
        std::vector<std::string> changed;
        for (const std::string& name : c.changed)
            changed.push_back("[IFD0] " + name);
        const auto others_of = [&] {
            std::vector<std::string> fields = writer_checks::exiftool_fields(path, changed);
            std::erase_if(fields, [](const std::string& line) { return line.starts_with("[XMP-"); });
            return fields;
        };
        const std::vector<std::string> others = others_of();
        write_edits(path, c.edits);
        std::vector<std::string> now;
        for (const std::string& name : c.changed)
            for (const std::string& value : exiftool_values(path, name))
                if (value.starts_with("[IFD0] "))
                    now.push_back(value);
        EXPECT_EQ(now, c.expected);
        if (c.gone != nullptr) {
            EXPECT_FALSE(holds(path, c.gone));
        }
        EXPECT_EQ(others_of(), others);
    }
}

// A DNG's Artist, which the program shows over the packet's artist,
// stayed the old one: an artist set and then removed is what exiftool
// and the program show, the old one leaves the file, nothing else of it
// changes, and LibRaw still develops the same picture from it.
TEST(XmpInMedia, ADngsArtistFollowsTheEdit)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "camera.dng");
    const std::string developed = test_support::run_program({"dcraw_emu", "-Z", "-", path}).text;
    ASSERT_GT(developed.size(), 1000u);
    const std::vector<std::string> others = fields_but(path, "Artist");

    write_edits(path, setting(prop::artist, "New artist"));
    EXPECT_EQ(exiftool_values(path, "Artist"),
              (std::vector<std::string>{"[IFD0] Artist=New artist", "[XMP-xmpDM] Artist=New artist"}));
    EXPECT_EQ(writer_checks::read_back(path).text(prop::artist, false), "New artist");
    EXPECT_FALSE(holds(path, "Ada Lens"));
    EXPECT_EQ(fields_but(path, "Artist"), others);

    write_edits(path, removing(prop::artist));
    EXPECT_EQ(exiftool_values(path, "Artist"), std::vector<std::string>());
    EXPECT_EQ(writer_checks::read_back(path).text(prop::artist, false), "");
    EXPECT_FALSE(holds(path, "New artist"));
    EXPECT_EQ(fields_but(path, "Artist"), others);
    EXPECT_EQ(test_support::run_program({"dcraw_emu", "-Z", "-", path}).text, developed);
}

// A TIFF's IPTC inside its Photoshop image resources (tag 34377), which
// exiftool reads beside the IPTC block (tag 33723), stayed as it was: with
// the block beside it or alone, a title set and a keyword removed, then
// the title removed, read the same in every IPTC copy, and the old title
// leaves the file.
TEST(XmpInMedia, ATiffsPhotoshopIptcFollowsTheEdit)
{
    for (const char* fixture : {"iptc-irb.tif", "irb.tif"}) {
        SCOPED_TRACE(fixture);
        temp_folder dir;
        const std::string path = copy_fixture(dir, fixture);
        const std::size_t copies = exiftool_values(path, "ObjectName").size();
        ASSERT_GE(copies, 1u);
        prop::metadata_edits edits = setting(prop::title, "New title");
        te::add_tag_props(edits, {}, {str::string_pool::instance().intern(str::text_range("a"))});
        write_edits(path, edits);
        const auto values = [&](const std::string& name) {
            std::vector<std::string> texts;
            for (const std::string& value : exiftool_values(path, name))
                texts.push_back(value.substr(value.find('=') + 1));
            return texts;
        };
        EXPECT_EQ(values("ObjectName"), std::vector<std::string>(copies, "New title"));
        EXPECT_EQ(values("Keywords"), std::vector<std::string>(copies, "b"));
        EXPECT_EQ(values("By-line"), std::vector<std::string>(copies, "Old artist"));
        EXPECT_FALSE(holds(path, "Old title"));
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "New title");

        write_edits(path, removing(prop::title));
        EXPECT_EQ(values("ObjectName"), std::vector<std::string>());
        EXPECT_FALSE(holds(path, "New title"));
        EXPECT_EQ(values("By-line"), std::vector<std::string>(copies, "Old artist"));
    }
}

}  // namespace
