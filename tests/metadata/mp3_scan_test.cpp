// tests/metadata/mp3_scan_test.cpp: MP3 files through ID3 tags and the first
// MPEG audio frame header.
#include "media_bytes.h"

#include "foundation/date.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace media_bytes;

namespace {

// Runs the MP3 reader over bytes in memory and checks the properties, cover and failure text it
// gives. Files are either fixtures or put together from the inside out: a body goes into
// id3_frame, frames go into id3_tag, and audio or an ID3v1 block follows. The tests follow the
// reader's sources in the same way: the frames of an ID3v2 tag, the ID3v1 block at the end when no
// usable tag is found, and the first MPEG audio header after the tag.
scanned_file scan_mp3(const bytes& file)
{
    return read_bytes(&prop::media_scanner::read_mp3, file);
}

// An MPEG audio frame header followed by a little padding.
bytes mpeg_header(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) { return bytes{0xFF, b1, b2, b3} + bytes(16, 0); }

}  // namespace

TEST(Mp3Scan, ReadsId3v23FixtureWithCover)
{
    const auto r = scan_mp3(load_fixture("id3v23.mp3"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::title), "Caf\xC3\xA9 del Mar");  // UTF-16 with byte-order mark
    EXPECT_EQ(text(r.set, prop::artist), "Tone Artist");
    EXPECT_EQ(text(r.set, prop::album), "Test Album");
    EXPECT_EQ(text(r.set, prop::album_artist), "Band");
    EXPECT_EQ(r.set.get_int(prop::year, 0), 2019);
    EXPECT_EQ(r.set.get_pair(prop::track, {0, 0}), std::make_pair(3, 12));
    EXPECT_EQ(r.set.get_pair(prop::disk, {0, 0}), std::make_pair(1, 2));
    EXPECT_EQ(text(r.set, prop::genre), "Rock");
    EXPECT_EQ(r.set.get_int(prop::duration, 0), 91);  // TLEN 90500 ms
    EXPECT_EQ(text(r.set, prop::audio_codec), "MP3");
    EXPECT_EQ(r.set.get_int(prop::sample_rate, 0), 44100);
    EXPECT_EQ(r.set.get_int(prop::channels, 0), 1);
    EXPECT_EQ(r.cover.format(), pix::format_jpeg);
    EXPECT_EQ(r.cover.width(), 16u);
    EXPECT_EQ(r.cover.height(), 16u);
}

TEST(Mp3Scan, ReadsId3v24FixtureAsUtf8)
{
    const auto r = scan_mp3(load_fixture("id3v24.mp3"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::title), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(text(r.set, prop::artist), "\xC3\x9Cn\xC3\xAF" "code");
    EXPECT_EQ(r.set.get_int(prop::year, 0), 2021);  // from the time stamp 2021-05-06
    EXPECT_EQ(text(r.set, prop::genre), "Jazz");
    EXPECT_EQ(r.set.get_int(prop::sample_rate, 0), 24000);  // MPEG-2
    EXPECT_EQ(r.set.get_int(prop::channels, 0), 1);
}

TEST(Mp3Scan, ReadsId3v1FixtureWhenThereIsNoId3v2)
{
    const auto r = scan_mp3(load_fixture("id3v1.mp3"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::title), "Old Title");
    EXPECT_EQ(text(r.set, prop::artist), "Old Artist");
    EXPECT_EQ(text(r.set, prop::album), "Old Album");
    EXPECT_EQ(text(r.set, prop::comment), "v1 comment");
    EXPECT_EQ(r.set.get_int(prop::year, 0), 1999);
    // ID3v1 stores a track number without a total, so the second half of the pair is 0.
    EXPECT_EQ(r.set.get_pair(prop::track, {0, 0}), std::make_pair(7, 0));
    EXPECT_EQ(text(r.set, prop::genre), "Rock");
    EXPECT_TRUE(r.set.is_null(prop::audio_codec));  // no frame header is read on this path
}

TEST(Mp3Scan, Id3v2WinsOverId3v1AndId3v22FallsBackToIt)
{
    // The reader looks for this block in the last 128 bytes, so it has to be appended after the
    // audio.
    const bytes v1 = id3v1("V1 Title", "", "", "2001", "", 0, 0);
    const bytes audio(200, 0);
    const auto v23 = scan_mp3(id3_tag(id3_frame("TIT2", text_body(0, of("V2 Title"))), 3, audio + v1));
    EXPECT_EQ(text(v23.set, prop::title), "V2 Title");
    // The ID3v1 block has the year 2001, but it is not used to fill gaps: once ID3v2 frames are
    // read, the block is left alone.
    EXPECT_TRUE(v23.set.is_null(prop::year));

    // ID3v2.2 has three-character frame ids; the tag is skipped.
    const bytes v22_frames = of("TT2") + bytes{0, 0, 9} + text_body(0, of("V22 Name"));
    const auto v22 = scan_mp3(id3_tag(v22_frames, 2, audio + v1));
    EXPECT_EQ(text(v22.set, prop::title), "V1 Title");
    EXPECT_EQ(v22.set.get_int(prop::year, 0), 2001);
}

TEST(Mp3Scan, Id3v1LatinTextBecomesUtf8AndTrackAndGenreFollowTheirRanges)
{
    const bytes audio(200, 0);
    // 0xE9 is read as Latin-1 and becomes C3 A9, and the trailing blanks go. Genre 126 is past the
    // named genres but still gives "Unknown", whereas 200 below sets no genre.
    const auto r = scan_mp3(audio + id3v1("Caf\xE9  ", "", "", "", "", 5, 126));
    EXPECT_EQ(text(r.set, prop::title), "Caf\xC3\xA9");
    EXPECT_EQ(r.set.get_pair(prop::track, {0, 0}), std::make_pair(5, 0));
    EXPECT_EQ(text(r.set, prop::genre), "Unknown");

    const auto no_genre = scan_mp3(audio + id3v1("T", "", "", "", "", 0, 0));
    EXPECT_TRUE(no_genre.set.is_null(prop::genre));  // genre byte 0 sets nothing
    EXPECT_TRUE(no_genre.set.is_null(prop::track));
    const auto high_genre = scan_mp3(audio + id3v1("T", "", "", "", "", 0, 200));
    EXPECT_TRUE(high_genre.set.is_null(prop::genre));
}

TEST(Mp3Scan, RejectedCommentKeepsTheEarlierOne)
{
    // A COMM body is the encoding byte, a three-letter language, a description ended by NUL, then
    // the text. This one has an empty description.
    const bytes a = id3_frame("COMM", text_body(0, of("eng") + bytes{0} + of("First comment")));
    const bytes itunes = id3_frame("COMM", text_body(0, of("eng") + of("iTunNORM") + bytes{0} + of(" 0000021A")));
    const bytes french = id3_frame("COMM", text_body(0, of("fra") + bytes{0} + of("Bonjour")));
    // The two later frames are both passed over, one for its iTunNORM description, the other for
    // its language. Neither may clear or replace the comment already stored.
    const auto r = scan_mp3(id3_tag(a + itunes + french));
    EXPECT_EQ(text(r.set, prop::comment), "First comment");

    // A later comment that is acceptable does replace the earlier one.
    const auto later = scan_mp3(id3_tag(a + id3_frame("COMM", text_body(0, of("eng") + bytes{0} + of("Second")))));
    EXPECT_EQ(text(later.set, prop::comment), "Second");
}

TEST(Mp3Scan, GenreFromTcon)
{
    struct genre_case {
        const char* tcon;
        const char* genre;  // null: no genre set
    };
    // A number, bare or in parentheses, is looked up in the genre table, and one beyond it gives
    // "Unknown". Other text is kept as it stands, and blanks alone set nothing.
    const genre_case cases[] = {
        {"(17)", "Rock"}, {"17", "Rock"}, {"Rock", "Rock"}, {"(17)Rock", "Rock"},
        {"(999)", "Unknown"}, {"", nullptr}, {"  ", nullptr}, {"Neue Deutsche Welle", "Neue Deutsche Welle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tcon);
        const auto r = scan_mp3(id3_tag(id3_frame("TCON", text_body(0, of(c.tcon)))));
        if (c.genre)
            EXPECT_EQ(text(r.set, prop::genre), c.genre);
        else
            EXPECT_TRUE(r.set.is_null(prop::genre));
    }
}

TEST(Mp3Scan, RatingFromPopularimeter)
{
    // The pairs fit steps of 51 rounded up: 51 gives 1 star, 52 gives 2, and 208 / 51 = 4.08 gives
    // 5.
    const std::pair<int, int> cases[] = {{1, 1}, {51, 1}, {52, 2}, {128, 3}, {196, 4}, {208, 5}, {255, 5}};
    for (const auto& [byte, stars] : cases) {
        SCOPED_TRACE(byte);
        // The body is an owner text ended by NUL, the rating byte, then a play counter of four
        // bytes.
        const auto r = scan_mp3(id3_tag(id3_frame("POPM", of("me@example.org") + bytes{0, std::uint8_t(byte), 0, 0, 0, 1})));
        EXPECT_EQ(r.set.get_int(prop::rating, 0), stars);
    }
    // Three bodies that give no rating: a rating byte of 0, no byte after the NUL, and no NUL at
    // all.
    EXPECT_TRUE(scan_mp3(id3_tag(id3_frame("POPM", of("me") + bytes{0, 0}))).set.is_null(prop::rating));
    EXPECT_TRUE(scan_mp3(id3_tag(id3_frame("POPM", of("me") + bytes{0}))).set.is_null(prop::rating));
    EXPECT_TRUE(scan_mp3(id3_tag(id3_frame("POPM", of("me")))).set.is_null(prop::rating));
}

TEST(Mp3Scan, LengthIsMillisecondsRoundedToSeconds)
{
    // 90,500 ms is 90.5 s and rounds up to 91. Leading blanks, a plus sign and trailing letters
    // are tolerated, but text that starts with a letter gives no number, and the default 0 is
    // returned.
    const std::pair<const char*, int> cases[] = {{"90500", 91}, {"  +4200ms", 4}, {"999", 1}, {"x12", 0}};
    for (const auto& [tlen, seconds] : cases) {
        SCOPED_TRACE(tlen);
        EXPECT_EQ(scan_mp3(id3_tag(id3_frame("TLEN", text_body(0, of(tlen))))).set.get_int(prop::duration, 0), seconds);
    }
}

TEST(Mp3Scan, FrameHeaderAfterTheTag)
{
    struct header_case {
        const char* name;
        bytes header;
        const char* codec;  // null: header rejected
        int rate;
        int channels;
    };
    // In the second byte, 0xFB, 0xF3 and 0xE3 are Layer III of MPEG-1, 2 and 2.5. The third byte
    // has the bit rate in its high half and the sample rate in the next two bits: 0x90, 0x94 and
    // 0x98 pick rates 0, 1 and 2. 0xC0 in the last byte means mono. The rejected rows use the
    // reserved values: bit rate 15, sample rate 3 and layer 0.
    const header_case cases[] = {
        {"Mpeg1Layer3Stereo", mpeg_header(0xFB, 0x90, 0x00), "MP3", 44100, 2},
        {"Mpeg2Layer3Rate1", mpeg_header(0xF3, 0x94, 0x40), "MP3", 24000, 2},  // joint stereo
        {"Mpeg25Layer3Mono", mpeg_header(0xE3, 0x98, 0xC0), "MP3", 8000, 1},
        {"Mpeg1Layer2", mpeg_header(0xFD, 0x94, 0x00), "MP2", 48000, 2},
        {"Mpeg1Layer1", mpeg_header(0xFF, 0x98, 0x00), "MP1", 32000, 2},
        {"BadBitrate", mpeg_header(0xFB, 0xF0, 0x00), nullptr, 0, 0},
        {"BadRate", mpeg_header(0xFB, 0x9C, 0x00), nullptr, 0, 0},
        {"NoLayer", mpeg_header(0xF9, 0x90, 0x00), nullptr, 0, 0},
        {"NoSync", bytes{0x00, 0xFB, 0x90, 0x00} + bytes(16, 0), nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The header must begin right where the tag ends, so the tag's own size decides where the
        // reader looks.
        const auto r = scan_mp3(id3_tag(id3_frame("TIT2", text_body(0, of("t"))), 3, c.header));
        if (!c.codec) {
            EXPECT_TRUE(r.set.is_null(prop::audio_codec));
            continue;
        }
        EXPECT_EQ(text(r.set, prop::audio_codec), c.codec);
        EXPECT_EQ(r.set.get_int(prop::sample_rate, 0), c.rate);
        EXPECT_EQ(r.set.get_int(prop::channels, 0), c.channels);
    }
}

// Files without TLEN, as encoders write them: the length comes from the
// Xing or Info header's frame count, else from the bytes at the bit rate.
TEST(Mp3Scan, LengthWithoutTlenFromTheVbrHeaderOrTheBitRate)
{
    // A frame of `size` bytes with the header FF h1 h2 h3 and, after `side`
    // bytes of side information, `tag` with the frame count `frames`.
    const auto frame = [](std::uint8_t h1, std::uint8_t h2, std::uint8_t h3, std::size_t side, const char* tag,
                          std::uint32_t frames, std::size_t size) {
        // The 1 after the tag is the flag word, which says that a frame count follows. With an
        // empty `tag` no marker precedes these numbers, so they must not be taken for a count.
        bytes f = bytes{0xFF, h1, h2, h3} + bytes(side, 0) + of(tag) + be32(1) + be32(frames);
        // Zeros fill the frame up to `size`, which makes the file as long as the bit-rate
        // calculation needs.
        f.resize(size, 0);
        return f;
    };
    const bytes tlen = id3_frame("TLEN", text_body(0, of("3000")));
    struct length_case {
        const char* name;
        bytes frames;  // of the tag
        bytes audio;
        int seconds;  // -1: no length
    };
    // The side information is 32 bytes for MPEG-1 stereo, 17 for MPEG-1 mono or MPEG-2 stereo, and
    // 9 for MPEG-2 mono; the Xing header is found only at that distance. 766 * 1152 / 44100 is
    // 20.01 s, and 1000 * 576 / 24000 is 24 s. A frame of 128 kbit/s at 44.1 kHz takes 144 *
    // 128000 / 44100 = 417 bytes, so the second header starts at offset 417.
    const length_case cases[] = {
        // 128 kbit/s MPEG-1 stereo: 160,000 bytes are 10 s.
        {"ConstantRate", {}, frame(0xFB, 0x90, 0x00, 32, "", 0, 160000), 10},
        // 8 kbit/s MPEG-2: 2,400 bytes are 2.4 s, with the ID3v1 block 2.5 s.
        {"ConstantRateBeforeId3v1", {}, frame(0xF3, 0x14, 0x00, 17, "", 0, 2400) + id3v1("T", "", "", "", "", 0, 0), 2},
        // 766 frames of 1,152 samples at 44.1 kHz; the file is far shorter
        // than its bit rate would need.
        {"XingMpeg1Mono", {}, frame(0xFB, 0x90, 0xC0, 17, "Xing", 766, 4000), 20},
        {"InfoMpeg1Stereo", {}, frame(0xFB, 0x90, 0x00, 32, "Info", 383, 4000), 10},
        // 1,000 frames of 576 samples at 24 kHz.
        {"XingMpeg2Mono", {}, frame(0xF3, 0x94, 0xC0, 9, "Xing", 1000, 4000), 24},
        {"TlenWins", tlen, frame(0xFB, 0x90, 0xC0, 17, "Xing", 766, 4000), 3},
        // 417-byte frames of 128 kbit/s, then one of 320 kbit/s: a variable
        // rate with no frame count gives no length rather than a wrong one.
        {"ConstantRateFrames", {}, frame(0xFB, 0x90, 0x00, 32, "", 0, 417) + frame(0xFB, 0x90, 0x00, 32, "", 0, 159583),
         10},
        {"VariableRateWithoutCount", {},
         frame(0xFB, 0x90, 0x00, 32, "", 0, 417) + frame(0xFB, 0xE0, 0x00, 32, "", 0, 159583), -1},
        {"FreeFormat", {}, frame(0xFB, 0x00, 0x00, 32, "", 0, 160000), -1},
        {"Layer2", {}, frame(0xFD, 0x94, 0x00, 32, "", 0, 160000), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without frames of their own get a title, so that the audio still follows a tag
        // with content.
        const bytes tag_frames = c.frames.empty() ? id3_frame("TIT2", text_body(0, of("t"))) : c.frames;
        const auto r = scan_mp3(id3_tag(tag_frames, 3, c.audio));
        if (c.seconds < 0)
            EXPECT_TRUE(r.set.is_null(prop::duration));
        else
            EXPECT_EQ(r.set.get_int(prop::duration, -1), c.seconds);
    }
}

TEST(Mp3Scan, MalformedFramesEndTheWalkAndKeepWhatCameBefore)
{
    // The title stands before the bad frame and the artist after it, so a null artist shows that
    // the walk ended in between.
    const bytes title = id3_frame("TIT2", text_body(0, of("Kept")));
    const bytes artist = id3_frame("TPE1", text_body(0, of("Lost")));
    struct walk_case {
        const char* name;
        bytes frames;
    };
    // The last argument of id3_frame sets the second flag byte: 0x80 marks a compressed frame and
    // 0x02 an unsynchronised one. The padding row has zeros where an id should be, and the
    // overlong frame claims about 2 GB, far more than the tag holds.
    const walk_case cases[] = {
        {"Compressed", title + id3_frame("TALB", text_body(0, of("x")), 3, 0x80) + artist},
        {"Unsynchronised", title + id3_frame("TALB", text_body(0, of("x")), 3, 0x02) + artist},
        {"LowerCaseId", title + id3_frame("talb", text_body(0, of("x"))) + artist},
        {"Padding", title + bytes(20, 0) + artist},
        {"OverlongFrame", title + of("TALB") + be32(0x7FFFFFFF) + bytes{0, 0} + artist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = scan_mp3(id3_tag(c.frames));
        // A bad frame ends the walk without making the read fail.
        EXPECT_TRUE(r.done);
        EXPECT_EQ(text(r.set, prop::title), "Kept");
        EXPECT_TRUE(r.set.is_null(prop::artist));
    }
}

TEST(Mp3Scan, FramesStayInsideTheTag)
{
    // The tag's size covers the title only; an artist frame behind it is audio.
    const bytes title = id3_frame("TIT2", text_body(0, of("Inside")));
    // id3_tag counts only its first argument in the size field, so the artist frame lands just
    // beyond the end the tag declares.
    const bytes tag = id3_tag(title, 3, id3_frame("TPE1", text_body(0, of("Outside"))));
    const auto r = scan_mp3(tag);
    EXPECT_EQ(text(r.set, prop::title), "Inside");
    EXPECT_TRUE(r.set.is_null(prop::artist));
}

TEST(Mp3Scan, Id3v24SizesAreSyncsafeAndExtendedHeadersAreSkipped)
{
    // With the encoding byte the body is 201 bytes, which needs a second syncsafe digit: 201 = 1 *
    // 128 + 73, written 00 00 01 49. Read as a plain number that would be 329, more than the whole
    // tag, and the artist frame behind it would be lost.
    const bytes big(200, 'a');
    const auto v24 = scan_mp3(id3_tag(id3_frame("TIT2", text_body(3, big), 4) + id3_frame("TPE1", text_body(3, of("A")), 4), 4));
    EXPECT_EQ(std::string(v24.set.get_text(prop::title, "")), std::string(200, 'a'));
    EXPECT_EQ(text(v24.set, prop::artist), "A");

    const bytes extended = be32(6) + bytes{0, 0, 0, 0, 0, 0};  // v2.3: size excludes itself
    // Flag 0x40 announces the extended header. Its size of 6 leaves out the four size bytes, so
    // the reader must skip 10 bytes to reach the title.
    const auto v23 = scan_mp3(id3_tag(extended + id3_frame("TIT2", text_body(0, of("After"))), 3, {}, 0x40));
    EXPECT_TRUE(v23.done);
    EXPECT_EQ(text(v23.set, prop::title), "After");

    // In version 4 the size is syncsafe and counts itself, and 6 is the smallest header. A size of
    // 5 leaves no known start for the frames, so the read fails with a message, unlike a bad
    // frame.
    const auto bad = scan_mp3(id3_tag(syncsafe(5) + bytes(8, 0), 4, {}, 0x40));
    EXPECT_FALSE(bad.done);
    EXPECT_EQ(bad.failure, "ID3: the extended header is shorter than 6 bytes");
}

TEST(Mp3Scan, CoverIsTheFirstJfifPictureOfAnApicFrame)
{
    const bytes file = load_fixture("id3v23.mp3");
    const bytes soi = {0xFF, 0xD8, 0xFF, 0xE0};
    const bytes end_of_image = {0xFF, 0xD9};
    // Takes a real JPEG out of the fixture, from its start marker and APP0 segment to the first
    // end marker after it.
    const auto jfif = std::search(file.begin(), file.end(), soi.begin(), soi.end());
    ASSERT_NE(jfif, file.end());
    const auto eoi = std::search(jfif, file.end(), end_of_image.begin(), end_of_image.end());
    ASSERT_NE(eoi, file.end());
    // The end marker is two bytes long and belongs to the picture, hence the + 2.
    const bytes jpeg(jfif, eoi + 2);

    // An APIC body: encoding byte, MIME type ended by NUL, picture type 3, description ended by
    // NUL, then the picture.
    const bytes apic_header = bytes{0} + of("image/jpeg") + bytes{0, 3} + of("front") + bytes{0};
    const auto r = scan_mp3(id3_tag(id3_frame("APIC", apic_header + jpeg)));
    EXPECT_EQ(r.cover.format(), pix::format_jpeg);
    EXPECT_EQ(r.cover.width(), 16u);

    bytes png = bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A} + bytes(100, 0);
    const auto not_jpeg = scan_mp3(id3_tag(id3_frame("APIC", bytes{0} + of("image/png") + bytes{0, 3, 0} + png)));
    // A frame holding a PNG signature instead of a JPEG leaves the cover unset.
    EXPECT_EQ(not_jpeg.cover.format(), pix::format_none);
}

TEST(Mp3Scan, XmpInAPrivFrameIsRead)
{
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>4</xmp:Rating></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>";
    // A PRIV body is an owner name ended by NUL, then the data. The rating can only come from the
    // packet, as the tag has no POPM frame.
    const auto r = scan_mp3(id3_tag(id3_frame("PRIV", of("XMP") + bytes{0} + of(packet))));
    EXPECT_EQ(r.set.get_int(prop::rating, 0), 4);
}

TEST(Mp3Scan, EveryCutOfARealFileIsReadSafely)
{
    const bytes file = load_fixture("id3v23.mp3");
    // load_fixture gives empty bytes when the file cannot be opened, so this stops a run that
    // would test nothing, and it keeps the cut at 0x60 below within the file.
    ASSERT_GT(file.size(), 1000u);
    // Goes byte by byte through the first 400 sizes, where the tag header and the first frames
    // begin, then in steps of 37 to keep the run short.
    for (std::size_t size = 0; size <= file.size(); size += (size < 400 ? 1 : 37)) {
        SCOPED_TRACE(size);
        const bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        scan_mp3(cut);  // no read outside the bytes (the sanitizers watch), no throw
    }
    // The tag still declares its full size here, though only 96 bytes are left; the reader must
    // stop at the real end.
    const auto half = scan_mp3(bytes(file.begin(), file.begin() + 0x60));
    EXPECT_EQ(text(half.set, prop::artist), "Tone Artist");  // the frames that fit are kept
}
