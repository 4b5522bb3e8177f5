// A rating and a tag written into a file of every type that embeds XMP,
// each with the neighbours of its packet that a careless write damages
// (blocks after a GIF's packet, ID3v1 and ID3v2 frames, Photoshop
// resources, extended XMP, Latin-1 IPTC): every field exiftool reads stays
// as it was but the edited ones and the packet's own, the pictures and
// sound decode to the same frames, and the program reads the edit back.
#include "metadata/metadata_update.h"

#include "foundation/digests.h"
#include "foundation/file_path.h"
#include "metadata/exempi_library.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_embedded.h"
#include "metadata/xmp_reader.h"
#include "platform/write_fs.h"
#include "property_checks.h"
#include "writer_checks.h"

#include "support/exiftool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;
using writer_checks::copy_fixture;
using writer_checks::ffmpeg_tag;

struct neighbour_case {
    const char* name;
    const char* fixture;
    // Fields besides the edited ones that follow from the edit: a length
    // or digest of the block that holds the packet.
    std::vector<std::string> follows;
    // The file's ".xmp" sidecar fixture (of the same name), which takes
    // the edit; null when the file takes it.
    const char* sidecar = nullptr;
};

// What a rating and a tag change in every file, and the packet's own fields.
const std::vector<std::string> edited_fields{
    "[XMP-x] XMPToolkit", "[XMP-xmp] Rating", "[XMP-microsoft] RatingPercent", "[XMP-dc] Subject"};

const neighbour_case neighbour_cases[] = {
    {"JpegCamera", "camera.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet", "[IPTC] ApplicationRecordVersion",
                                  "[File] CurrentIPTCDigest"}},
    {"JpegExtendedXmp", "extended.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet",
                                         "[IPTC] ApplicationRecordVersion", "[File] CurrentIPTCDigest"}},
    {"JpegLatin1Iptc", "latin1.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet", "[File] CurrentIPTCDigest"}},
    {"Tiff", "camera.tif", {}},
    {"Dng", "camera.dng", {}},
    {"Png", "camera.png", {}},
    {"GifWithBlocksAfterItsPacket", "neighbours.gif", {}},
    {"Photoshop", "photoshop.psd", {}},
    {"Mp3Tagged", "tagged.mp3", {"[File] ID3Size", "[ID3v2_3] Popularimeter"}},
    {"Mp3Id3v24", "tagged24.mp3", {"[File] ID3Size", "[ID3v2_4] Popularimeter"}},
    {"Mp3Untagged", "untagged.mp3", {"[File] ID3Size", "[ID3v2_3] Popularimeter"}},
    {"Avi", "clip.avi", {}},
    {"Wmv", "clip.wmv", {"[ASF] FileLength"}},
    {"Wma", "sound.wma", {"[ASF] FileLength"}},
    {"Flv", "clip.flv", {"[XMP-xmp] NativeDigestsFlv", "[Flash] FileSizeBytes"}},
    {"Mp4", "video.mp4", {"[ItemList] Keyword", "[ItemList] RatingPercent"}},
    {"JpegWithAliasesAndLanguages", "aliases.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet",
                                                    "[IPTC] ApplicationRecordVersion", "[File] CurrentIPTCDigest"}},
    {"SidecarWithBareRdf", "bare.mkv", {}, "bare.xmp"},
    {"SidecarWithAliasesAndLanguages", "rich.mkv", {}, "rich.xmp"},
    // What other programs write: IPTC in Windows-1252 without a declared
    // character set (kept as other readers read it), two APP13 segments
    // each with IPTC (the untouched one stays), an AVI whose RIFF size
    // counts its own header, a QuickTime movie without "ftyp", 64-bit chunk
    // offsets beside a timed-metadata track, an ID3v2.4 extended header.
    {"JpegWindows1252Iptc", "cp1252.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet", "[File] CurrentIPTCDigest"}},
    {"JpegTwoIptcSegments", "two-iptc.jpg", {"[IPTC] Keywords", "[IPTC] CodedCharacterSet", "[File] CurrentIPTCDigest",
                                             "[Photoshop] IPTCDigest"}},
    {"AviRiffSizeWithItsHeader", "riff-size.avi", {}},
    {"QuickTimeWithoutFtyp", "old.mov", {"[ItemList] Keyword", "[ItemList] RatingPercent", "[QuickTime] HandlerType",
                                         "[QuickTime] HandlerVendorID"}},
    {"Mp4Co64WithMetadataTrack", "camera64.mp4", {"[ItemList] Keyword", "[ItemList] RatingPercent"}},
    {"Mp3Id3v24ExtendedHeader", "extended24.mp3", {"[File] ID3Size", "[ID3v2_4] Popularimeter"}},
    // Shapes players take that were refused: an AVI with leftover bytes
    // after its RIFF form (kept after it), an M4A whose last box has the
    // size 0 (to the end of the file): its movie box, or its media data.
    {"AviWithBytesAfterItsForm", "trailing.avi", {}},
    {"M4aWhoseMovieBoxRunsToTheEnd", "open-moov.m4a", {"[ItemList] Keyword", "[ItemList] RatingPercent"}},
    {"M4aWhoseMediaDataRunsToTheEnd", "open-mdat.m4a",
     {"[ItemList] Keyword", "[ItemList] RatingPercent", "[QuickTime] MediaDataOffset"}},
};

std::vector<std::string> sorted_fields(const std::string& path, const std::vector<std::string>& changed)
{
    std::vector<std::string> all = writer_checks::exiftool_fields(path, changed);
    std::sort(all.begin(), all.end());
    return all;
}

prop::metadata_edits rating_and_tag()
{
    prop::metadata_edits edits;
    edits.values.set_int(prop::rating, 3);
    te::add_tag_props(edits, {str::string_pool::instance().intern(str::text_range("x"))}, {});
    return edits;
}

class NeighbourFields : public testing::TestWithParam<neighbour_case> {};

TEST_P(NeighbourFields, StayAsTheyWereAfterARatingAndATag)
{
    const neighbour_case& c = GetParam();
    temp_folder dir;
    const std::string path = copy_fixture(dir, c.fixture);
    // The file whose XMP takes the edit: the file itself or its sidecar.
    const std::string edited = c.sidecar ? copy_fixture(dir, c.sidecar) : path;
    const std::string file_bytes = read_file(path);
    std::vector<std::string> changed = edited_fields;
    changed.insert(changed.end(), c.follows.begin(), c.follows.end());
    const std::vector<std::string> before = sorted_fields(edited, changed);
    const std::string frames = writer_checks::frame_digests(path);
    const std::string errors = writer_checks::ffmpeg_errors(path);
    ASSERT_GT(before.size(), 5u);
    ASSERT_FALSE(frames.empty());

    const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
    ASSERT_TRUE(result.ok()) << result.text();

    EXPECT_EQ(sorted_fields(edited, changed), before);
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    EXPECT_EQ(writer_checks::ffmpeg_errors(path), errors);
    if (c.sidecar) {
        EXPECT_EQ(read_file(path), file_bytes) << "a file with a sidecar is never written";
    }
    const std::string xml = writer_checks::exiftool_xml(edited);
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-xmp:Rating"), "3");
    prop::set read = writer_checks::read_back(path);
    if (c.sidecar) {
        const std::string text = read_file(edited);
        prop::xmp_io::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), read);
    }
    EXPECT_EQ(read.get_int(prop::rating, 0), 3);
    const std::vector<std::string> tags = test_properties::tags_of(read);
    EXPECT_NE(std::find(tags.begin(), tags.end(), "x"), tags.end());
}

INSTANTIATE_TEST_SUITE_P(EmbeddingTypes, NeighbourFields, testing::ValuesIn(neighbour_cases),
                         [](const auto& info) { return std::string(info.param.name); });

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An MP3 whose ID3v2.2 tag has no frame for a packet: the tag (a date of
// day and month that a rewrite as v2.3 loses) and the ID3v1 block stay
// byte for byte, the edit goes into the sidecar.
TEST(XmpInMedia, AnId3v22TagStaysAndTheEditGoesToTheSidecar)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "v22.mp3");
    const std::string before = read_file(path);
    const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
    ASSERT_TRUE(result.ok()) << result.text();
    EXPECT_EQ(read_file(path), before);
    const std::string sidecar = dir / "v22.xmp";
    ASSERT_TRUE(std::filesystem::exists(sidecar));
    EXPECT_NE(result->notice.find("v22.xmp"), std::string::npos) << result->notice;
    EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(sidecar), "XMP-xmp:Rating"), "3");
}

// An edit of the title sets the default language's text where it is and
// leaves every other language's text, and the other alternatives, as they
// were (the toolkit's own setter gave them all the new text).
TEST(XmpInMedia, ATitleEditSetsTheDefaultTextAndKeepsTheOtherLanguages)
{
    struct title_case {
        const char* file;
        const char* edited;
        const char* sidecar;
    };
    for (const title_case& c : {title_case{"rich.mkv", "rich.xmp", "rich.xmp"}, title_case{"aliases.jpg", "aliases.jpg", nullptr}}) {
        SCOPED_TRACE(c.file);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.file);
        if (c.sidecar)
            (void)copy_fixture(dir, c.sidecar);
        ASSERT_TRUE(prop::update_metadata(te::file_path(path), writer_checks::edits_with_title("Port"), {}).ok());
        const auto read = test_support::exiftool({"-a", "-s3", "-XMP-dc:Title", "-XMP-dc:Title-de",
                                                     "-XMP-dc:Rights-fr", "-XMP-pdf:Title", dir / c.edited});
        EXPECT_EQ(read.text, c.sidecar ? "Port\nHafen\n© Droit d'auteur Jean Martin\n" : "Port\n© Droit d'auteur Jean Martin\nHarbour\n");
    }
}

// Sound files of a shape whose blocks have no place for a packet (an AVI
// with a second RIFF form, an MP3 whose tag is unsynchronised as a whole):
// the file stays byte for byte, the edit goes into the sidecar, and the
// notice says where it went and why.
TEST(XmpInMedia, ASoundFileWithNoPlaceForAPacketGetsItsEditInTheSidecar)
{
    const struct {
        const char* name;
        const char* fixture;
        std::function<void(std::string&)> change;
        const char* why;
    } cases[] = {
        {"AviWithASecondForm", "opendml.avi", nullptr, "another RIFF form"},
        {"Mp3Unsynchronised", "tagged.mp3", [](std::string& b) { b[5] = static_cast<char>(b[5] | 0x80); }, "unsynchronised"},
        {"Mp3WithAFooter", "tagged24.mp3", [](std::string& b) { b[5] = static_cast<char>(b[5] | 0x10); }, "footer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        if (c.change) {
            std::string bytes = read_file(path);
            c.change(bytes);
            write_bytes(path, bytes);
        }
        const std::string before = read_file(path);
        const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
        ASSERT_TRUE(result.ok()) << result.text();
        EXPECT_EQ(read_file(path), before);
        const std::string name = std::filesystem::path(c.fixture).stem().string() + ".xmp";
        EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(dir / name), "XMP-xmp:Rating"), "3");
        EXPECT_NE(result->notice.find(name), std::string::npos) << result->notice;
        EXPECT_NE(result->notice.find(c.why), std::string::npos) << result->notice;
    }
}

// An AVI's RIFF size is taken on trust no further than other readers take
// it: a form whose chunks end the file is written whatever its size says,
// and its size is set right; a second form where the first does not say
// it ends is refused, the file kept.
TEST(XmpInMedia, AnAviFormIsWalkedAsItsChunksLie)
{
    const auto le32 = [](const std::string& b, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const auto set_le32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    temp_folder dir;
    const std::string path = copy_fixture(dir, "clip.avi");
    std::string bytes = read_file(path);
    set_le32(bytes, 4, static_cast<std::uint32_t>(bytes.rfind("idx1") - 8));  // the index left out of the form
    write_bytes(path, bytes);
    const std::string frames = writer_checks::frame_digests(path);
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    const std::string written = read_file(path);
    EXPECT_EQ(le32(written, 4), written.size() - 8);
    EXPECT_EQ(written.substr(8, bytes.size() - 8), bytes.substr(8));
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), "XMP-xmp:Rating"), "3");

    const std::string other = copy_fixture(dir, "opendml.avi");
    bytes = read_file(other);
    set_le32(bytes, 4, le32(bytes, 4) - 16);  // the second form no longer where the first ends
    write_bytes(other, bytes);
    EXPECT_FALSE(prop::update_metadata(te::file_path(other), rating_and_tag(), {}).ok());
    EXPECT_EQ(read_file(other), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "opendml.xmp"));
}

// An ID3v2 extended header stays in its place with what it says made
// true again: the CRC of the frames (v2.3: of the frames alone, and the
// padding size; v2.4: of frames and padding, in five syncsafe bytes).
TEST(XmpInMedia, AnId3ExtendedHeaderStaysAndItsCrcHolds)
{
    for (const char* fixture : {"extended23.mp3", "extended24.mp3"}) {
        SCOPED_TRACE(fixture);
        temp_folder dir;
        const std::string path = copy_fixture(dir, fixture);
        const std::string frames_before = writer_checks::frame_digests(path);
        const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
        ASSERT_TRUE(result.ok()) << result.text();
        EXPECT_EQ(writer_checks::frame_digests(path), frames_before);
        EXPECT_EQ(writer_checks::read_back(path).get_int(prop::rating, 0), 3);
        const std::string b = read_file(path);
        ASSERT_EQ(b[5], '\x40');
        const auto byte = [&](std::size_t at) { return std::uint32_t{static_cast<unsigned char>(b[at])}; };
        const std::uint32_t tag_size = byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9);
        const std::string body = b.substr(10, tag_size);
        if (b[3] == 3) {
            ASSERT_EQ(body.substr(0, 6), std::string("\0\0\0\x0A\x80\0", 6));
            const std::uint32_t padding = byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19);
            const std::string frames = body.substr(14, body.size() - 14 - padding);
            EXPECT_EQ(body.find_first_not_of('\0', 14 + frames.size()), std::string::npos);
            EXPECT_EQ(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23), te::crc32(frames.data(), frames.size()));
        } else {
            ASSERT_EQ(body.substr(0, 7), std::string("\0\0\0\x0C\x01\x20\x05", 7));
            const std::uint32_t crc = te::crc32(body.data() + 12, body.size() - 12);
            std::uint32_t stored = 0;
            for (std::size_t i = 0; i < 5; ++i)
                stored = stored << 7 | byte(17 + i);
            EXPECT_EQ(stored, crc);
        }
    }
}

// A text removed from a Windows Media file is gone for every reader: the
// toolkit's handler copies the packet's title, creator, rights and
// description into the file's own Content Description object, but left
// the old texts there once the packet no longer had them, and reported
// success. Every other field, and the sound and pictures, stay as they were.
TEST(XmpInMedia, ATextRemovedFromAWindowsMediaFileIsGoneForEveryReader)
{
    struct removal {
        const char* name;
        const char* fixture;
        const prop::key* key;
        const char* field;      // exiftool's "[ASF] Name"
        const char* ffmpeg_tag;  // what FFmpeg reads it as
        const prop::key* read;  // what the program reads it as
    };
    const removal cases[] = {
        {"Title", "described.wma", prop::title, "[ASF] Title", "title", prop::title},
        {"Copyright", "described.wma", prop::copyright, "[ASF] Copyright", "copyright", prop::copyright},
        {"Description", "described.wma", prop::description, "[ASF] Description", "comment", prop::comment},
        {"CommentReadFromTheDescription", "described.wma", prop::comment, "[ASF] Description", "comment", prop::comment},
        {"ArtistReadFromTheAuthor", "described.wma", prop::artist, "[ASF] Author", "artist", prop::artist},
        {"VideoTitle", "clip.wmv", prop::title, "[ASF] Title", "title", prop::title},
    };
    const auto without_xmp = [](std::vector<std::string> fields) {
        std::erase_if(fields, [](const std::string& f) { return f.starts_with("[XMP-"); });
        return fields;
    };
    for (const removal& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        const std::vector<std::string> changed{c.field, "[ASF] FileLength"};
        const std::vector<std::string> before = without_xmp(sorted_fields(path, changed));
        const std::string frames = writer_checks::frame_digests(path);
        ASSERT_NE(ffmpeg_tag(path, c.ffmpeg_tag), "");
        ASSERT_NE(std::string(writer_checks::read_back(path).get_text(c.read, "")), "");

        prop::metadata_edits edits;
        edits.removed.set_string(c.key, "-");
        const auto result = prop::update_metadata(te::file_path(path), edits, {});
        ASSERT_TRUE(result.ok()) << result.text();

        EXPECT_EQ(without_xmp(sorted_fields(path, changed)), before);
        const auto all = sorted_fields(path, {});
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const std::string& f) { return f.starts_with(c.field); }), 0);
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(c.read, "")), "");
        EXPECT_EQ(writer_checks::frame_digests(path), frames);
        EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    }
}

// A title, copyright or description set on a Windows Media file is what
// every reader shows: the toolkit's handler writes it into the Content
// Description object, but FFmpeg (and the program through it) read the
// old text that FFmpeg's own writer repeats in the Extended Content
// Description over it.
TEST(XmpInMedia, ATextSetOnAWindowsMediaFileIsWhatEveryReaderShows)
{
    struct setting {
        const char* name;
        const char* fixture;
        const prop::key* key;
        const char* tag;         // exiftool's "ASF:Name"
        const char* ffmpeg_tag;  // what FFmpeg reads it as
        const prop::key* read;   // what the program reads it as
    };
    const setting cases[] = {
        {"Title", "described.wma", prop::title, "ASF:Title", "title", prop::title},
        {"Copyright", "described.wma", prop::copyright, "ASF:Copyright", "copyright", prop::copyright},
        {"Description", "described.wma", prop::description, "ASF:Description", "comment", prop::comment},
        {"VideoTitle", "clip.wmv", prop::title, "ASF:Title", "title", prop::title},
    };
    for (const setting& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        const std::string frames = writer_checks::frame_digests(path);
        prop::metadata_edits edits;
        edits.values.set_string(c.key, "New text");
        const auto result = prop::update_metadata(te::file_path(path), edits, {});
        ASSERT_TRUE(result.ok()) << result.text();

        EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), c.tag), "New text");
        EXPECT_EQ(ffmpeg_tag(path, c.ffmpeg_tag), "New text\n");
        EXPECT_EQ(std::string(writer_checks::read_back(path).get_text(c.read, "")), "New text");
        EXPECT_EQ(writer_checks::frame_digests(path), frames);
        EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    }
}

// A zero word inside an MP4 box is padding, as the readers take it: the
// write goes through, keeps it where it was, and reads back. No other
// program reads past it, so the file is also checked with it taken out.
TEST(XmpInMedia, AZeroWordInsideAnMp4BoxIsPaddingKeptByTheWrite)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "padded.m4a");
    const std::string before = read_file(path);
    const std::size_t moov = before.find("moov") - 4;
    ASSERT_EQ(before.substr(moov + 8, 4), std::string(4, '\0'));
    ASSERT_EQ(std::string(writer_checks::read_back(path).get_text(prop::title, "")), "Old title");

    const auto result = prop::update_metadata(te::file_path(path), rating_and_tag(), {});
    ASSERT_TRUE(result.ok()) << result.text();
    std::string written = read_file(path);
    EXPECT_EQ(written.substr(0, moov), before.substr(0, moov)) << "the media data before the movie box";
    EXPECT_EQ(written.substr(moov + 4, 8), std::string("moov") + std::string(4, '\0'));
    const prop::set read = writer_checks::read_back(path);
    EXPECT_EQ(read.get_int(prop::rating, 0), 3);
    EXPECT_EQ(std::string(read.get_text(prop::title, "")), "Old title");

    // The padding taken out again: what other programs read.
    const auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(written[at + i]);
        return v;
    };
    const std::uint32_t size = be32(moov) - 4;
    written.erase(moov + 8, 4);
    for (std::size_t i = 0; i < 4; ++i)
        written[moov + i] = static_cast<char>(size >> (24 - 8 * i));
    const std::string unpadded = dir / "unpadded.m4a";
    write_bytes(unpadded, written);
    EXPECT_EQ(writer_checks::ffmpeg_errors(unpadded), "");
    EXPECT_FALSE(writer_checks::frame_digests(unpadded).empty());
    const std::string xml = writer_checks::exiftool_xml(unpadded);
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-xmp:Rating"), "3");
    EXPECT_EQ(writer_checks::exif_value(xml, "ItemList:Title"), "Old title");
}

// Files whose blocks end early or say more than they hold: the write is
// refused (never handed to a handler that guesses) and the file kept.
TEST(XmpInMedia, AFileWhoseBlocksDoNotWalkIsRefusedAndKept)
{
    struct broken {
        const char* name;
        const char* fixture;
        std::size_t keep;  // bytes kept of the fixture's start
    };
    const broken cases[] = {
        {"GifCutInItsPicture", "neighbours.gif", 900},
        {"PhotoshopCutInItsResources", "photoshop.psd", 200},
        {"Mp3CutInItsTag", "tagged.mp3", 100},
        {"AviCutInItsMovie", "clip.avi", 6000},
    };
    for (const broken& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder dir;
        const std::string path = copy_fixture(dir, c.fixture);
        write_bytes(path, read_file(path).substr(0, c.keep));
        const std::string before = read_file(path);
        EXPECT_FALSE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
        EXPECT_EQ(read_file(path), before);
    }
}

// Picture and sound chunks of an AVI never move (OpenDML indexes hold file
// offsets): a shorter packet takes the old one's place, a longer one goes
// to the end of the file.
TEST(XmpInMedia, AnAviKeepsItsMovieWhereItWasAcrossWrites)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "clip.avi");
    const std::string frames = writer_checks::frame_digests(path);
    const std::string original = read_file(path);
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    const std::string once = read_file(path);
    EXPECT_EQ(once.substr(8, original.size() - 8), original.substr(8)) << "the first packet goes after the rest";
    prop::metadata_edits shorter;
    shorter.values.set_int(prop::rating, 4);
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), shorter, {}).ok());
    EXPECT_EQ(read_file(path).size(), once.size()) << "in the old packet's place";
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), writer_checks::edits_with_title(std::string(6000, 't')), {}).ok());
    // The header's INFO list follows the title; the movie from its list on stays.
    const std::size_t movie = original.find("movi") - 8;
    EXPECT_EQ(read_file(path).substr(movie, original.size() - movie), once.substr(movie, original.size() - movie));
    const std::string grown = read_file(path);
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), writer_checks::edits_with_title("short"), {}).ok());
    EXPECT_EQ(read_file(path).size(), grown.size()) << "a shorter packet fills the old one's place";
    EXPECT_EQ(writer_checks::frame_digests(path), frames);
    EXPECT_EQ(writer_checks::ffmpeg_errors(path), "");
    const std::string xml = writer_checks::exiftool_xml(path);
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-xmp:Rating"), "4");
    EXPECT_EQ(writer_checks::exif_value(xml, "XMP-dc:Title"), "short");
}

// A JPEG keeps its packet in one segment (64 KiB): a packet near that
// size is written without the padding that would push it over, and one
// that cannot fit is refused, the photo kept, rather than handed to a
// handler that splits it and rewrites the EXIF and IPTC blocks.
TEST(XmpInMedia, AJpegPacketNearOneSegmentFitsWithoutPaddingAndALargerOneIsRefused)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "camera.jpg");
    const std::string text = dir / "description.txt";
    write_bytes(text, std::string(64000, 'd'));
    ASSERT_EQ(test_support::exiftool({"-q", "-overwrite_original", "-XMP-dc:Description<=" + text, path}).status, 0);
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), "XMP-xmp:Rating"), "3");
    EXPECT_EQ(writer_checks::read_back(path).get_text(prop::description, ""), std::string(64000, 'd'));

    const std::string before = read_file(path);
    const auto refused = prop::update_metadata(te::file_path(path), writer_checks::edits_with_title(std::string(3000, 't')), {});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().error, ENOSPC);
    EXPECT_EQ(read_file(path), before);
}

// A JPEG whose packet did not fit one segment keeps the rest in extended
// XMP, named by its digest. An edit that leaves the extended part alone
// keeps its bytes; an edit of a property it holds replaces it there (one
// value, a new digest), never beside it in the main packet; extended XMP
// whose chunks disagree is refused.
TEST(XmpInMedia, AnEditOfExtendedXmpReplacesThePropertyWhereItIs)
{
    temp_folder dir;
    const std::string path = copy_fixture(dir, "extended.jpg");
    const std::string original = read_file(path);
    const std::string name("http://ns.adobe.com/xmp/extension/", 34);
    const auto extended_bytes = [&](const std::string& bytes) { return bytes.substr(bytes.find(name)); };
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    const std::string rated = read_file(path);
    EXPECT_EQ(extended_bytes(rated).substr(0, 60000), extended_bytes(original).substr(0, 60000));

    prop::metadata_edits edits;
    edits.values.set_string(prop::description, "short");
    ASSERT_TRUE(prop::update_metadata(te::file_path(path), edits, {}).ok());
    const auto described = test_support::exiftool({"-a", "-s3", "-XMP-dc:Description", "-XMP:Title", path});
    EXPECT_EQ(described.text, "short\nT\n");
    const auto valid = test_support::exiftool({"-validate", "-warning", "-a", "-s3", path});
    EXPECT_EQ(valid.text, "OK\n");

    std::string broken = original;
    broken[broken.find(name) + 35 + 32] ^= 0x10;  // the first chunk's whole length
    write_bytes(path, broken);
    EXPECT_FALSE(prop::update_metadata(te::file_path(path), rating_and_tag(), {}).ok());
    EXPECT_EQ(read_file(path), broken);
}

// A write is trusted no further than its output reads back with the
// edited packet: a copy left cut short or with a packet other than the one
// it was given never replaces the file,
// which stays byte for byte with no copy left beside it, and the write says
// why. Then the real write of the same file reads back and takes its place.
struct damage {
    const char* name;
    std::function<void(const std::string&)> apply;
};

const damage damages[] = {
    {"CutShort", [](const std::string& copy) { std::filesystem::resize_file(copy, 24); }},
    {"OtherRating", [](const std::string& copy) {
         // The rating as an element or an attribute, its value made 1.
         std::string bytes = read_file(copy);
         auto at = bytes.find("xmp:Rating>3<");
         at = at != std::string::npos ? at + 11 : bytes.find("xmp:Rating=\"3\"");
         ASSERT_NE(at, std::string::npos);
         bytes[bytes[at] == '3' ? at : at + 12] = '1';
         write_bytes(copy, bytes);
     }},
};

// A byte outside the packet changed: the program knows every byte it
// wrote itself, so its own write catches this too.
const damage byte_changed{"LastByteChanged", [](const std::string& copy) {
                              std::string bytes = read_file(copy);
                              bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
                              write_bytes(copy, bytes);
                          }};

// Each damage of `d` done to the written copy of `fixture`, and then the
// undamaged write; `what` is the failure's text.
void expect_damaged_output_refused(const char* fixture, const damage& d, const char* what)
{
    SCOPED_TRACE(std::string(fixture) + " " + d.name);
    const auto rate = [](_Xmp* xmp) { return prop::exempi::xmp_set_property(xmp, "http://ns.adobe.com/xap/1.0/", "Rating", "3", 0); };
    temp_folder dir;
    const std::string path = copy_fixture(dir, fixture);
    const std::string before = read_file(path);
    const auto result =
        prop::xmp_io::update_embedded(te::file_path(path), rate, {}, platform::system_write_fs(), nullptr, d.apply);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().error, EIO);
    EXPECT_NE(result.text().find(what), std::string::npos) << result.text();
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no copy is left";

    ASSERT_TRUE(prop::xmp_io::update_embedded(te::file_path(path), rate, {}, platform::system_write_fs()).ok());
    EXPECT_EQ(writer_checks::exif_value(writer_checks::exiftool_xml(path), "XMP-xmp:Rating"), "3");
}

// The toolkit's file handler (ASF, Windows Media, Flash video).
TEST(XmpInMedia, AToolkitOutputThatDoesNotReadBackNeverReplacesTheFile)
{
    ASSERT_TRUE(prop::xmp_io::initialise());
    for (const char* fixture : {"clip.wmv", "sound.wma", "clip.flv"})
        for (const damage& d : damages)
            expect_damaged_output_refused(fixture, d, "no longer reads");
}

// The program's own placement of the packet in the file's blocks.
TEST(XmpInMedia, AnOwnWriteThatDoesNotReadBackNeverReplacesTheFile)
{
    ASSERT_TRUE(prop::xmp_io::initialise());
    for (const char* fixture : {"photo.jpg", "photo.png", "photo.tif", "neighbours.gif", "photoshop.psd",
                                "tagged.mp3", "clip.avi"}) {
        for (const damage& d : damages)
            expect_damaged_output_refused(fixture, d, "does not read back");
        expect_damaged_output_refused(fixture, byte_changed, "does not read back");
    }
}

}  // namespace
