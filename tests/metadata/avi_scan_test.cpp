// tests/metadata/avi_scan_test.cpp: AVI files through their RIFF chunks.
#include "media_bytes.h"

#include "foundation/date.h"
#include "metadata/byte_source.h"
#include "metadata/media_scanner.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <string>

using namespace media_bytes;
using namespace std::string_view_literals;

namespace {

// Runs the AVI reader over bytes in memory. The result carries the properties read, whether the
// walk finished (done) and, if it did not, the reader's text for where it ended (failure).
scanned_file scan(const bytes& file)
{
    return read_bytes(&prop::media_scanner::read_avi, file);
}

// Builds a small AVI in the order headers, tags, media data. Without info the INFO list is left
// out altogether rather than written empty, and "movi" holds one chunk of ten zero bytes.
bytes avi(const bytes& header_chunks, const bytes& info = {})
{
    return riff(list("hdrl", header_chunks) + (info.empty() ? bytes{} : list("INFO", info)) +
                list("movi", chunk("00dc", bytes(10, 0))));
}

}  // namespace

// The expected values belong to clip.avi itself, so replacing the fixture means changing them
// here; the test of cuts at the end reads the same file.
TEST(AviScan, ReadsFfmpegFixture)
{
    const auto r = scan(load_fixture("clip.avi"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::video_codec), "mpeg4");  // handler FMP4
    EXPECT_EQ(r.set.get_pair(prop::dimensions, {0, 0}), std::make_pair(64, 48));
    // A megapixel is counted as 1024 x 1024 pixels, not a million: 64 x 48 = 3072 pixels give
    // about 0.00293.
    EXPECT_FLOAT_EQ(r.set.get_real(prop::megapixels, 0), 64.0f * 48 / 1048576);
    EXPECT_EQ(r.set.get_int(prop::duration, 0), 1);  // 5 frames at 10 a second, rounded
    EXPECT_EQ(text(r.set, prop::audio_codec), "pcm");
    EXPECT_EQ(r.set.get_int(prop::channels, 0), 2);
    EXPECT_EQ(r.set.get_int(prop::sample_rate, 0), 8000);
    EXPECT_EQ(text(r.set, prop::audio_format), "16bit stereo");
    EXPECT_EQ(text(r.set, prop::title), "AVI Title");
    EXPECT_EQ(text(r.set, prop::artist), "AVI Artist");
    EXPECT_EQ(text(r.set, prop::copyright), "(c) Tester");
}

TEST(AviScan, VideoStreamHeader)
{
    // The numbers after the handler are scale, rate and length, and the duration is length x scale
    // / rate: 300 x 1001 / 30000 = 10.01 seconds, kept as 10.
    const auto ntsc = scan(avi(strh("vids", "XVID", 1001, 30000, 300, 640, 480)));
    EXPECT_TRUE(ntsc.done);
    EXPECT_EQ(ntsc.set.get_int(prop::duration, 0), 10);
    EXPECT_EQ(text(ntsc.set, prop::video_codec), "mpeg4");
    EXPECT_EQ(ntsc.set.get_pair(prop::dimensions, {0, 0}), std::make_pair(640, 480));

    // scale x length overflows 32 bits; the duration is computed in 64.
    const auto long_clip = scan(avi(strh("vids", "DIVX", 1000000, 1000000, 10000000)));
    EXPECT_EQ(long_clip.set.get_int(prop::duration, 0), 10000000);

    // The sv suffix keeps the zero byte inside the handler; a plain C string would end after "ab".
    const auto unknown = scan(avi(strh("vids", "ab\0d"sv, 1, 25, 0)));
    EXPECT_EQ(text(unknown.set, prop::video_codec), "abd");  // file order, zero bytes left out
    EXPECT_TRUE(unknown.set.is_null(prop::duration));  // length 0
}

TEST(AviScan, AudioFormatAfterAnAudioStreamHeader)
{
    struct audio_case {
        const char* name;
        std::uint16_t tag;
        std::uint16_t channels;
        // Only some depths have a text: 8, 16 and 32 bits do here, while 24 leaves the part before
        // the space empty.
        std::uint16_t bits;
        const char* codec;
        const char* format;
    };
    // An unknown tag is spelled high byte first, so 0x4142 gives "AB", unlike a video handler,
    // which is spelled in file order. Seven channels have no layout text, and then no space
    // follows the depth.
    const audio_case cases[] = {
        {"Mp3Stereo16", 0x0055, 2, 16, "mp3", "16bit stereo"},
        {"Pcm24HasNoDepthText", 0x0001, 2, 24, "pcm", " stereo"},
        {"Surround", 0x2000, 6, 32, "ac3", "32bit 5.1 surround"},
        {"UnknownTagAsCharacters", 0x4142, 1, 8, "AB", "8bit mono"},
        {"UnknownTagZeroByteLeftOut", 0x0043, 7, 8, "C", "8bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream header must come before the format, because its type decides how the format
        // chunk is read.
        const auto r = scan(avi(strh("auds", "\0\0\0\0"sv, 1, 8000, 8000) + wave_format(c.tag, c.channels, 8000, c.bits)));
        EXPECT_TRUE(r.done);
        EXPECT_EQ(text(r.set, prop::audio_codec), c.codec);
        EXPECT_EQ(text(r.set, prop::audio_format), c.format);
        EXPECT_EQ(r.set.get_int(prop::channels, 0), c.channels);
    }
    // A format after a video stream header is the video's bitmap header.
    const auto video = scan(avi(strh("vids", "FMP4", 1, 25, 25) + wave_format(0x0055, 2, 8000, 16)));
    EXPECT_TRUE(video.set.is_null(prop::audio_codec));
}

TEST(AviScan, RecordingDateFromIdit)
{
    struct date_case {
        const char* text;
        te::date_t date;  // zero: none
    };
    // The weekday is passed over, the month matches in either case, and a colon or newline after
    // the time does no harm. A date without a time means midnight; an unknown month name or a lone
    // year gives no date.
    const date_case cases[] = {
        {"WED JAN 14 10:20:30 2009\n", date_of(2009, 1, 14, 10, 20, 30)},
        {"Mon dec 14 10:20:30: 2009", date_of(2009, 12, 14, 10, 20, 30)},
        {"2010-03-04T05:06:07", date_of(2010, 3, 4, 5, 6, 7)},
        {"2010:03:04 05:06:07", date_of(2010, 3, 4, 5, 6, 7)},
        {"2010-03-04", date_of(2010, 3, 4, 0, 0, 0)},
        {"WED XYZ 14 10:20:30 2009", te::date_t()},
        {"1850", te::date_t()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = scan(avi(chunk("IDIT", of(c.text) + bytes{0})));
        EXPECT_EQ(r.set.get_date(prop::created, te::date_t()), c.date);
    }
    prop::set set;
    // The set is filled before the scan and handed to the reader, so the IDIT date meets a value
    // that is already there.
    set.set_date(prop::created, date_of(2001, 2, 3, 4, 5, 6));
    const auto r = read_bytes(&prop::media_scanner::read_avi, avi(chunk("IDIT", of("2010-03-04"))), set);
    EXPECT_EQ(r.set.get_date(prop::created, te::date_t()), date_of(2001, 2, 3, 4, 5, 6));  // an earlier date stays
}

TEST(AviScan, InfoTextsAndWhatIsSkipped)
{
    // The title's E9 byte is not valid UTF-8 and is read as a single-byte character, which becomes
    // C3 A9. All four texts have odd lengths (5, 9, 9 and 3 bytes), so the writer and the reader
    // must agree on RIFF's pad byte for the next tag to be found.
    const bytes info = chunk("INAM", of("Caf\xE9") + bytes{0}) + chunk("IART", of("  Artist ")) +
                       chunk("COMM", of("A comment")) + chunk("ICOP", of("(c)"));
    const auto r = scan(avi(strh("vids", "FMP4", 1, 25, 25), info));
    EXPECT_EQ(text(r.set, prop::title), "Caf\xC3\xA9");
    EXPECT_EQ(text(r.set, prop::artist), "Artist");
    EXPECT_EQ(text(r.set, prop::comment), "A comment");
    EXPECT_EQ(text(r.set, prop::copyright), "(c)");

    // Chunks inside "movi" are media data, never tags.
    const bytes hidden = riff(list("movi", chunk("INAM", of("Hidden"))));
    EXPECT_TRUE(scan(hidden).set.is_null(prop::title));
}

TEST(AviScan, XmpChunkIsRead)
{
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>2</xmp:Rating></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>";
    // The packet's chunk sits directly under the RIFF header, with no stream headers or media list
    // around it, and is still read.
    const auto r = scan(riff(chunk("_PMX", of(packet))));
    EXPECT_EQ(r.set.get_int(prop::rating, 0), 2);
}

// An empty file counts as a finished walk, not a failure. The oversized chunk at the end also
// guards the offset sum: 44 + 0xFFFFFFF0 would wrap to 28 in 32 bits, back inside the part already
// walked.
TEST(AviScan, MalformedFilesEndTheWalkAndKeepWhatWasRead)
{
    EXPECT_TRUE(scan(bytes{}).done);
    // This takes 36 bytes: 12 for the RIFF header, 12 for the list header with its type, 8 for the
    // INAM header and 4 for "Kept". Whatever a case appends therefore starts at offset 36.
    const bytes good = riff(list("INFO", chunk("INAM", of("Kept"))));
    struct walk_case {
        const char* name;
        bytes file;
        const char* failure;  // where the walk ended, as the reader says
    };
    // In ShortStreamFormat the stream header fills offsets 36 to 99, so the format chunk is at
    // 100; its 10 bytes end before the bits per sample, at byte 14 of a wave format. The failure
    // texts hold these offsets, so a change to the leading bytes changes them too.
    const walk_case cases[] = {
        {"ZeroSizeChunk", good + of("JUNK") + le32(0) + chunk("IART", of("Lost")),
         "RIFF: the chunk at offset 36 has size 0"},
        {"CutHeader", good + of("JUN"), "RIFF: the chunk at offset 36 has a header cut short or unreadable"},
        {"ShortStreamFormat", good + strh("auds", "\0\0\0\0"sv, 1, 1, 1) + chunk("strf", bytes(10, 0)),
         "RIFF: the chunk at offset 100 is cut short or unreadable"},
        {"ListWithoutType", good + of("LIST") + le32(4),
         "RIFF: the chunk at offset 36 is a list whose type is cut short or unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = scan(c.file);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(text(r.set, prop::title), "Kept");
        // Only ZeroSizeChunk has an artist to lose: its IART chunk is whole but lies after the
        // point where the walk ends.
        EXPECT_TRUE(r.set.is_null(prop::artist));
    }
    // A chunk that claims more than the file holds ends the walk at the end.
    EXPECT_TRUE(scan(good + of("JUNK") + le32(0xFFFFFFF0)).done);
}

// For example, a handler FMP4 cut to its first two bytes would be spelled out as an unknown code,
// where the whole file gives "mpeg4".
TEST(AviScan, EveryCutOfARealFileIsReadSafely)
{
    // The stream header's handler is read from whatever bytes of it are
    // left, so a cut inside it names a partial code: only the audio codec
    // is checked by value.
    expect_cuts_lose_but_never_invent(&prop::media_scanner::read_avi, load_fixture("clip.avi"), 2000, 97,
                                      {prop::audio_codec});
}
