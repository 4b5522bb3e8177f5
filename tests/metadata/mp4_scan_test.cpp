// tests/metadata/mp4_scan_test.cpp: MP4 and QuickTime files through their
// box tree.
#include "media_bytes.h"

#include "foundation/date.h"
#include "metadata/byte_source.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/photo_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <string>

using namespace media_bytes;
using namespace std::string_view_literals;

namespace mp4_scan_test {
namespace {

// Hands the MP4 reader to the shared byte harness, so a test gets in one result the property set,
// the cover, whether the walk finished and, if not, the failure text.
scanned_file scan(const bytes& file)
{
    return read_bytes(&prop::media_scanner::read_mp4, file);
}

// A track header (version 0) with the given matrix a, b, c, d (integer parts).
bytes tkhd(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d)
{
    // Matrix entries are 16.16 fixed point, so the integer goes into the upper half: 1 becomes
    // 0x00010000 and -1 becomes 0xFFFF0000.
    const auto fixed = [](std::int16_t v) { return be32(std::uint32_t(std::uint16_t(v)) << 16); };
    // Forty bytes of version, times, id and layer fields come first, so the matrix starts at
    // payload offset 40. Each matrix row has a third entry, which is why a zero stands between b
    // and c. The 16 zero bytes are the rest of the matrix and the last two words are width and
    // height: 40 + 20 + 16 + 8 = 84 bytes.
    return box("tkhd", bytes(40, 0) + fixed(a) + fixed(b) + be32(0) + fixed(c) + fixed(d) + bytes(16, 0) + be32(0) +
                           be32(0));
}

}  // namespace

TEST(Mp4Scan, ReadsFfmpegAndExiftoolFixture)
{
    const auto r = scan(load_fixture("clip.mp4"));
    // The walk has to reach the end of the file first; after a partial read the value checks below
    // would only repeat the same failure.
    ASSERT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::artist), "MP4 Artist");
    EXPECT_EQ(text(r.set, prop::album), "MP4 Album");
    EXPECT_EQ(text(r.set, prop::album_artist), "MP4 Band");
    EXPECT_EQ(text(r.set, prop::comment), "MP4 comment");
    EXPECT_EQ(text(r.set, prop::genre), "Rock");
    EXPECT_EQ(text(r.set, prop::composer), "Composer");
    EXPECT_EQ(text(r.set, prop::copyright), "(c) MP4");
    EXPECT_EQ(text(r.set, prop::description), "A description");
    EXPECT_EQ(text(r.set, prop::synopsis), "A synopsis");
    EXPECT_EQ(text(r.set, prop::show), "The Show");
    // The characters after the name are the version of the library that made the fixture, so they
    // are left out of the comparison.
    EXPECT_EQ(text(r.set, prop::encoding_tool).substr(0, 4), "Lavf");
    EXPECT_EQ(r.set.get_int(prop::season, 0), 2);
    EXPECT_EQ(r.set.get_int(prop::episode, 0), 5);
    EXPECT_EQ(r.set.get_int(prop::year, 0), 2018);
    // The fallback {0, 0} differs from both expected numbers, so a missing pair fails here instead
    // of passing by accident.
    EXPECT_EQ(r.set.get_pair(prop::track, {0, 0}), std::make_pair(3, 12));
    EXPECT_EQ(r.set.get_pair(prop::disk, {0, 0}), std::make_pair(1, 2));
    EXPECT_EQ(r.set.strings_of(prop::tag).size(), 3u);  // beach, "sun, sea", holiday
    EXPECT_EQ(r.set.get_int(prop::orientation, 0), 6);  // rotated 90 degrees
    EXPECT_EQ(text(r.set, prop::video_codec), "h264");
    EXPECT_EQ(r.set.get_pair(prop::dimensions, {0, 0}), std::make_pair(64, 48));
    EXPECT_EQ(text(r.set, prop::audio_codec), "aac");
    EXPECT_EQ(r.set.get_int(prop::sample_rate, 0), 22050);
    EXPECT_EQ(r.set.get_int(prop::duration, 0), 1);  // 0.5 s, halves away from zero
    EXPECT_EQ(r.cover.format(), pix::format_jpeg);
    EXPECT_EQ(r.cover.width(), 16u);
    // The XMP box follows "moov", so its title and rating replace the items'.
    EXPECT_EQ(text(r.set, prop::title), "XMP Title");
    EXPECT_EQ(r.set.get_int(prop::rating, 0), 3);
}

TEST(Mp4Scan, ReadsQuickTimeFixtureDateAndPlaceWithoutAltitude)
{
    const auto r = scan(load_fixture("clip.mov"));
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.set.get_date(prop::created, te::date_t()), date_of(2017, 8, 9, 10, 11, 12));
    EXPECT_EQ(r.set.get_int(prop::year, 0), 2017);
    // The fallback 180 is no possible latitude and is far from the expected longitude, so a place
    // that was not read fails both checks.
    EXPECT_NEAR(r.set.get_real(prop::latitude, 180), 48.8584, 1e-4);
    EXPECT_NEAR(r.set.get_real(prop::longitude, 180), 2.2945, 1e-4);
    EXPECT_EQ(text(r.set, prop::video_codec), "mjpeg");
    EXPECT_EQ(r.set.get_pair(prop::dimensions, {0, 0}), std::make_pair(32, 32));
}

// Every row wraps one item in a minimal movie, reads it back and turns the value into text, so
// numbers, pairs and texts can share one table and one comparison.
TEST(Mp4Scan, ItemValues)
{
    struct item_case {
        const char* name;
        bytes item;
        const prop::key* key;
        std::string expected;  // as text; "(none)" when nothing is set
    };
    // The percentage is written as digits in a text, not as a binary number, which is why the rows
    // pass strings.
    const auto rate = [](const char* percent) { return item("rate", of(percent)); };
    // Genre codes count from one above the ID3v1 list, so 18 is its entry 17, Rock, and 0 still
    // falls on the first, Blues. Twenty percent make a star: 80 gives 4 and 100 gives 5, while 1
    // still earns one star and 250 is held at five. "60", a NUL and "9" read as 60, hence 3. A
    // pair has its number in bytes 2 and 3 and its total in bytes 4 and 5; the five and six byte
    // payloads here give a total of 0.
    const item_case cases[] = {
        {"GenreCode18IsRock", item("gnre", bytes{0, 18}, 0), prop::genre, "Rock"},
        {"GenreCode0IsBlues", item("gnre", bytes{0, 0}, 0), prop::genre, "Blues"},
        {"GenreCodeAbove127IsUnknown", item("gnre", bytes{0, 200}, 0), prop::genre, "Unknown"},
        {"Rate80", rate("80"), prop::rating, "4"},
        {"Rate1", rate("1"), prop::rating, "1"},
        {"Rate100", rate("100"), prop::rating, "5"},
        {"Rate250Capped", rate("250"), prop::rating, "5"},
        {"Rate0IsNoRating", rate("0"), prop::rating, "(none)"},
        {"RateUpToNul", item("rate", of("60") + bytes{0} + of("9")), prop::rating, "3"},
        {"Track", item("trkn", bytes{0, 0, 0, 3, 0, 12, 0, 0}, 0), prop::track, "3/12"},
        {"TrackWithoutCount", item("trkn", bytes{0, 0, 0, 3, 0}, 0), prop::track, "3/0"},
        {"Disk", item("disk", bytes{0, 0, 0, 1, 0, 2}, 0), prop::disk, "1/0"},
        {"Season", item("tvsn", be32(7), 21), prop::season, "7"},
        {"EpisodeTooShort", item("tves", bytes{0, 9}, 21), prop::episode, "(none)"},
        {"Category", item("stik", bytes{10}, 21), prop::media_category, "10"},
        {"TitleTrimmed", item("\xA9nam", of("  Name  ")), prop::title, "Name"},
        {"EncoderTool", item("\xA9too", of("Tool 1.0")), prop::encoding_tool, "Tool 1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = scan(ilst_movie(c.item));
        std::string got = "(none)";
        // Asking for null first keeps an absent property apart from a stored 0, which the getters'
        // fallbacks would make look alike.
        if (!r.set.is_null(c.key)) {
            // The key's own type picks the getter, so a new row needs no change here unless its
            // type is neither text, pair nor integer.
            switch (c.key->type) {
            case prop::value_type::text: got = r.set.get_text(c.key, ""); break;
            case prop::value_type::pair: {
                const auto [n, m] = r.set.get_pair(c.key, {0, 0});
                got = std::to_string(n) + "/" + std::to_string(m);
                break;
            }
            default: got = std::to_string(r.set.get_int(c.key, 0)); break;
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Mp4Scan, KeywordsSplitOutsideQuotes)
{
    // Commas and semicolons both separate. Either kind of quote protects the separators inside it
    // and is dropped, while the other kind within it is kept, as in it"s. Pieces that are empty
    // after trimming give no tag, so the last row expects none at all.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a, b;c", {"a", "b", "c"}},
        {"\"x, y\", z", {"x, y", "z"}},
        {"'it\"s', ok", {"it\"s", "ok"}},
        {" ; , ", {}},
    };
    for (const auto& [keywords, tags] : cases) {
        SCOPED_TRACE(keywords);
        prop::set set;
        prop::media_scanner::split_keywords(keywords, set);
        std::vector<std::string> got;
        for (const char* t : set.strings_of(prop::tag))
            got.emplace_back(t);
        // Both sides are sorted so that the case checks which tags were found and does not depend
        // on the order in which the set returns them.
        std::sort(got.begin(), got.end());
        auto want = tags;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST(Mp4Scan, OrientationFromTrackMatrix)
{
    // The values are EXIF orientations: a quarter turn one way is 6, the other way 8, a half turn
    // 3. The identity matrix expects 0, the fallback given to get_int below.
    const std::pair<bytes, int> cases[] = {
        {tkhd(0, 1, -1, 0), 6}, {tkhd(0, -1, 1, 0), 8}, {tkhd(-1, 0, 0, -1), 3}, {tkhd(1, 0, 0, 1), 0},
    };
    for (const auto& [header, orientation] : cases) {
        SCOPED_TRACE(orientation);
        // A track header alone in its track is enough; the orientation needs no media or sample
        // boxes beside it.
        const auto r = scan(box("moov", box("trak", header)));
        EXPECT_EQ(r.set.get_int(prop::orientation, 0), orientation);
    }
}

TEST(Mp4Scan, MovieAndMediaHeaders)
{
    // Version 1: 64-bit times and duration.
    const bytes mvhd1 = box("mvhd", bytes{1, 0, 0, 0} + bytes(16, 0) + be32(1000) + be32(0) + be32(7200000) +
                                        bytes(80, 0));
    // The time scale is 1000 units a second and the duration 7200000 units, held as a zero high
    // word and a low word: 7200000 / 1000 = 7200 seconds.
    EXPECT_EQ(scan(box("moov", mvhd1)).set.get_int(prop::duration, 0), 7200);

    // A media header replaces the duration and gives the creation date
    // (seconds since 1904) when none is set yet.
    const std::uint32_t seconds_1904_to_2015 = 3502828800u;  // 2014-12-31 00:00:00 UTC
    // Version 0 has 32-bit fields: creation time, modification time, scale, duration. Here 6000 /
    // 600 gives 10 seconds.
    const bytes mdhd = box("mdhd", bytes(4, 0) + be32(seconds_1904_to_2015) + be32(0) + be32(600) + be32(6000) +
                                       bytes(4, 0));
    // Two tracks carry the same media header, so the expected 10 also shows that durations replace
    // each other and are not added up to 20. The movie header's creation time is zero, which
    // leaves the date for the media header to give.
    const auto r = scan(box("moov", mvhd1 + box("trak", box("mdia", mdhd)) + box("trak", box("mdia", mdhd))));
    EXPECT_EQ(r.set.get_int(prop::duration, 0), 10);
    EXPECT_EQ(r.set.get_date(prop::created, te::date_t()), date_of(2014, 12, 31, 0, 0, 0));

    // With a scale of 0 there is nothing to divide by, so the 100 units must leave the duration
    // unset and not turn into some number.
    const bytes no_scale = box("mvhd", bytes(12, 0) + be32(0) + be32(100) + bytes(80, 0));
    EXPECT_TRUE(scan(box("moov", no_scale)).set.is_null(prop::duration));
}

TEST(Mp4Scan, QuickTimeDateAndPlace)
{
    struct text_case {
        const char* name;
        bytes box;
        int year;
        float latitude;  // 180: none
    };
    // The literal is split after \xA9 where the next letter is a hex digit: in "\xA9day" the
    // escape would swallow the d and the a. A year needs four digits, so "87" gives none. A place
    // needs both latitude and longitude; with one number the latitude stays at the fallback 180.
    const text_case cases[] = {
        {"IsoDate", user_text("\xA9" "day", "2016-01-02T03:04:05Z"), 2016, 180},
        {"YearOnly", user_text("\xA9" "day", "1987"), 1987, 180},
        {"NotAYear", user_text("\xA9" "day", "87"), 0, 180},
        {"ItunesDate", item("\xA9" "day", of("2011-05-06")), 2011, 180},
        {"PlaceWithAltitude", user_text("\xA9xyz", "+48.8584+002.2945+035.000/"), 0, 48.8584f},
        {"PlaceWithoutAltitude", user_text("\xA9xyz", "-33.8688+151.2093/"), 0, -33.8688f},
        {"PlaceOneNumber", user_text("\xA9xyz", "+48.8584/"), 0, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box sits right in "udta", without "meta" and "ilst" around it, and the iTunes item
        // row is read there too.
        const auto r = scan(box("moov", box("udta", c.box)));
        EXPECT_EQ(r.set.get_int(prop::year, 0), c.year);
        EXPECT_NEAR(r.set.get_real(prop::latitude, 180), c.latitude, 1e-4);
    }
}

// QuickTime keeps a movie's title and comment as user-data texts right in
// "udta" (a 16-bit length and language, then the text), not as items.
TEST(Mp4Scan, QuickTimeUserDataTexts)
{
    // The two texts are neighbours in one "udta", so the second is found only if the walk steps
    // over the first by its exact size.
    const auto r = scan(box("moov", box("udta", user_text("\xA9nam", "iPad Help") +
                                                    user_text("\xA9" "cmt", "What to do if you ipad dies"))));
    EXPECT_EQ(std::string(r.set.get_text(prop::title, "")), "iPad Help");
    EXPECT_EQ(std::string(r.set.get_text(prop::comment, "")), "What to do if you ipad dies");
    // A length past the box reads nothing.
    const auto cut = scan(box("moov", box("udta", box("\xA9nam", be16(200) + be16(0) + bytes{'a', 'b'}))));
    EXPECT_TRUE(cut.set.is_null(prop::title));
}

TEST(Mp4Scan, SampleDescriptions)
{
    // Builds a table with one entry: version and flags, an entry count of 1, then the entry's
    // size, its code and its fields.
    const auto entry = [](std::string_view code, const bytes& rest) {
        return box("stsd", bytes(4, 0) + be32(1) + be32(86) + of(code) + rest);
    };
    // The 8 bytes of size and code and the 24 zero bytes put the width at offset 32 of the entry,
    // with the height right after it.
    const bytes video = entry("avc1", bytes(24, 0) + be16(1920) + be16(1080) + bytes(40, 0));
    const auto v = scan(box("moov", box("trak", box("mdia", box("minf", box("stbl", video))))));
    EXPECT_EQ(text(v.set, prop::video_codec), "h264");
    EXPECT_EQ(v.set.get_pair(prop::dimensions, {0, 0}), std::make_pair(1920, 1080));

    // The same offset 32 holds the sample rate in a sound entry, as 16.16 fixed point: 48000 in
    // the upper half and 0 in the lower. The code of the entry thus decides how these four bytes
    // are read.
    const bytes audio = entry("sowt", bytes(22, 0) + be16(0) + be16(48000) + be16(0) + bytes(40, 0));
    const auto a = scan(box("moov", box("trak", box("mdia", box("minf", box("stbl", audio))))));
    EXPECT_EQ(text(a.set, prop::audio_codec), "pcm_s16le");
    EXPECT_EQ(a.set.get_int(prop::sample_rate, 0), 48000);

    // A code the reader does not know must set neither codec, since it cannot tell whether the
    // entry is picture or sound.
    const bytes unknown = entry("zzzz", bytes(70, 0));
    const auto u = scan(box("moov", box("trak", box("mdia", box("minf", box("stbl", unknown))))));
    EXPECT_TRUE(u.set.is_null(prop::video_codec));
    EXPECT_TRUE(u.set.is_null(prop::audio_codec));
}

TEST(Mp4Scan, MalformedBoxesEndTheirLevelOnly)
{
    // The item list's second box claims more than its parent holds: the
    // level ends, the earlier title stays, and the walk goes on after "moov".
    const bytes bad_item = be32(1000) + of("\xA9" "ART") + bytes(8, 0);
    // The good item has to come first: it is the one that shows that what was read before the
    // damage is kept.
    const bytes moov = ilst_movie(item("\xA9nam", of("Kept")) + bad_item);
    const bytes xmp_uuid = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                            0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>5</xmp:Rating></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>";
    // The XMP box stands behind the damaged movie, so its rating of 5 can only arrive if the top
    // level carries on after "moov".
    const auto r = scan(box("ftyp", of("isom")) + moov + box("uuid", xmp_uuid + of(packet)));
    EXPECT_TRUE(r.done);
    EXPECT_EQ(text(r.set, prop::title), "Kept");
    EXPECT_TRUE(r.set.is_null(prop::artist));
    EXPECT_EQ(r.set.get_int(prop::rating, 0), 5);

    struct top_case {
        const char* name;
        bytes file;
        const char* failure;  // where the walk ended; empty when it read to the end
    };
    // A size of 1 means that a 64-bit size follows the type, so "LargeSize" with 20 is 16 bytes of
    // header and 4 of content. A size of 0 runs to the end of the file. A size below the header's
    // own 8 bytes, or one far past the file, ends the level without a failure; only a header that
    // cannot be read whole is reported. In "TrailingBytes" the empty box takes bytes 0 to 7, hence
    // offset 8.
    const top_case cases[] = {
        {"Empty", bytes{}, ""},
        {"TrailingBytes", box("free", {}) + bytes{0, 0, 0}, "MP4: the box at offset 8 has a header cut short or unreadable"},
        {"LargeSizeCut", be32(1) + of("mdat") + bytes{0, 0}, "MP4: the box at offset 0 has a 64-bit size cut short or unreadable"},
        {"LargeSize", be32(1) + of("free") + be32(0) + be32(20) + bytes(4, 0), ""},
        {"SizeZeroRunsToEnd", be32(0) + of("mdat") + bytes(100, 0xFF), ""},
        {"TinySize", be32(3) + of("free") + box("free", {}), ""},
        {"HugeLargeSize", be32(1) + of("moov") + be32(0xFFFFFFFF) + be32(0xFFFFFFFF) + bytes(8, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = scan(c.file);
        // Finishing and naming a failure exclude each other: a row with an empty failure text must
        // also report the walk as done.
        EXPECT_EQ(r.done, *c.failure == 0);
        EXPECT_EQ(r.failure, c.failure);
    }
}

TEST(Mp4Scan, DeepNestingStopsAtTheDepthLimit)
{
    bytes nested = item("\xA9nam", of("Deep"));
    for (int i = 0; i < 200; ++i)
        nested = box("udta", nested);
    // The title lies below 200 boxes and is skipped, yet the scan still counts as done, so hitting
    // the limit is no failure. The 60 levels further down must be read, so the limit has to stay
    // between the two.
    const auto deep = scan(box("moov", nested));
    EXPECT_TRUE(deep.done);
    EXPECT_TRUE(deep.set.is_null(prop::title));

    bytes shallow = item("\xA9nam", of("Found"));
    for (int i = 0; i < 60; ++i)
        shallow = box("udta", shallow);
    EXPECT_EQ(text(scan(box("moov", shallow)).set, prop::title), "Found");
}

TEST(Mp4Scan, EveryCutOfARealFileIsReadSafely)
{
    // This is the file the first test reads whole, so the cuts can fall among items, track
    // headers, the cover and the XMP box behind the movie.
    expect_cuts_lose_but_never_invent(&prop::media_scanner::read_mp4, load_fixture("clip.mp4"), 3000, 61,
                                      {prop::video_codec, prop::audio_codec, prop::genre});
}

}  // namespace mp4_scan_test
