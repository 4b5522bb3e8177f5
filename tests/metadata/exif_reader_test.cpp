// Tests of the EXIF property visitors: camera, exposure, dates, ratings,
// texts, GPS position and the Canon maker-note lens.
#include "metadata/exif_reader.h"

#include "byte_builders.h"
#include "property_checks.h"
#include "foundation/date.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using test_properties::civil;

using test_bytes::tiff_builder;

// Builds small EXIF blocks in memory, parses them into property sets and compares single
// properties with the expected values. Each test fills a tiff_builder, directly or through a
// helper that lays out a camera, GPS or Canon block, and parsed turns it into bytes and runs the
// reader on a fresh set, so nothing carries over from one case to the next. The fallback given to
// a getter is what shows that a property is absent.
prop::set parsed(const tiff_builder& t, bool exif_prefix = false)
{
    prop::set set;
    prop::exif::parse(t.build(exif_prefix), set);
    return set;
}

// The fallback text lets a table of cases expect a missing property with the same comparison as a
// present one.
std::string exif_text(const prop::set& set, const prop::key* key)
{
    return set.get_text(key, "(absent)");
}

tiff_builder camera(bool big_endian)
{
    tiff_builder t(big_endian);
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    // Entries are written in the order of the calls, so 270 follows 274 here and the block is not
    // sorted by tag.
    t.ascii(ifd0, 271, "Canon").ascii(ifd0, 272, "Canon EOS 5D").shorts(ifd0, 274, {6})
        .ascii(ifd0, 270, "harbour").ascii(ifd0, 33432, "(c) Ana").pointer(ifd0, 34665, exif);
    t.rationals(exif, 33434, {{1, 250}}).shorts(exif, 34855, {400}).rationals(exif, 37386, {{50, 1}})
        .shorts(exif, 41989, {80}).ascii(exif, 42016, "ABC123").ascii(exif, 42036, "EF50mm f/1.8 STM");
    return t;
}

TEST(ExifProperties, CameraAndExposureInBothByteOrders)
{
    for (const bool big_endian : {false, true}) {
        // The prefix moves the block by six bytes while its offsets still count from the TIFF
        // header, so the reader has to measure them from behind the prefix.
        for (const bool prefix : {false, true}) {
            SCOPED_TRACE(testing::Message() << "big endian " << big_endian << " prefix " << prefix);
            const prop::set set = parsed(camera(big_endian), prefix);
            EXPECT_EQ(exif_text(set, prop::camera_manufacturer), "Canon");
            EXPECT_EQ(exif_text(set, prop::camera), "Canon EOS 5D");
            EXPECT_EQ(exif_text(set, prop::description), "harbour");
            EXPECT_EQ(exif_text(set, prop::copyright), "(c) Ana");
            EXPECT_EQ(exif_text(set, prop::id), "ABC123");
            EXPECT_EQ(exif_text(set, prop::lens), "EF50mm f/1.8 STM");
            EXPECT_EQ(set.get_int(prop::orientation, 0), 6);
            EXPECT_EQ(set.get_int(prop::iso, 0), 400);
            EXPECT_EQ(set.get_int(prop::focal_length_35mm_equivalent, 0), 80);
            // 1/250 of a second is 0.004.
            EXPECT_FLOAT_EQ(set.get_real(prop::exposure, 0), 0.004f);
            EXPECT_FLOAT_EQ(set.get_real(prop::focal_length, 0), 50.0f);
        }
    }
}

struct date_case {
    const char* name;
    std::vector<std::pair<std::uint16_t, const char*>> entries;  // in file order
    te::date_t expected;
};

// An expected te::date_t() means that no date is set, since the test passes the same value as its
// fallback. The cases rank 36868 above 36867, and 36867 above 306, in either file order; an
// invalid date does not displace a valid one of lower rank.
const date_case date_cases[] = {
    {"DateTimeAlone", {{306, "2019:01:02 03:04:05"}}, civil(2019, 1, 2, 3, 4, 5)},
    {"DigitizedWins", {{36867, "2018:01:01 00:00:00"}, {36868, "2017:06:07 08:09:10"}}, civil(2017, 6, 7, 8, 9, 10)},
    {"DigitizedBeforeOriginalStillWins", {{36868, "2017:06:07 08:09:10"}, {36867, "2018:01:01 00:00:00"}},
     civil(2017, 6, 7, 8, 9, 10)},
    // An edited photo: IFD0's DateTime (last saved) comes before the Exif
    // directory's DateTimeOriginal, which names when it was taken.
    {"OriginalOverEarlierDateTime", {{306, "2016:01:01 10:00:00"}, {36867, "2015:01:01 10:00:00"}}, civil(2015, 1, 1, 10)},
    {"OriginalOverLaterDateTime", {{36867, "2015:01:01 10:00:00"}, {306, "2016:01:01 10:00:00"}}, civil(2015, 1, 1, 10)},
    {"InvalidOriginalLeavesDateTime", {{306, "2016:01:01 10:00:00"}, {36867, "0000:00:00 00:00:00"}}, civil(2016, 1, 1, 10)},
    {"InvalidFirstLetsOriginalIn", {{306, "0000:00:00 00:00:00"}, {36867, "2015:01:01 10:00:00"}}, civil(2015, 1, 1, 10)},
    {"ZeroDate", {{306, "0000:00:00 00:00:00"}}, te::date_t()},
    {"MonthAndDayZeroBecomeOne", {{306, "2014:00:00 12:00:00"}}, civil(2014, 1, 1, 12)},
    {"Unix epoch is no date", {{306, "1970:01:01 05:00:00"}}, te::date_t()},
    {"Garbage", {{306, "yesterday"}}, te::date_t()},
};

class ExifDates : public testing::TestWithParam<date_case> {};

TEST_P(ExifDates, PicksTheDateTaken)
{
    tiff_builder t;
    const int ifd0 = t.add_directory();
    // All the dates go into IFD0, even those that normally sit in the Exif directory, so a case
    // varies only in tags, values and order.
    for (const auto& [tag, value] : GetParam().entries)
        t.ascii(ifd0, tag, value);
    EXPECT_EQ(parsed(t).get_date(prop::created, te::date_t()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExifDates, testing::ValuesIn(date_cases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest does not accept spaces in parameter names, so "Unix epoch is no date" becomes
    // "Unixepochisnodate".
    std::erase(name, ' ');
    return name;
});

// A photo's orientation is IFD0's alone: the thumbnail's directory (IFD1)
// neither replaces it nor stands in for a missing one, whichever comes
// last in the block.
TEST(ExifProperties, OrientationIsThePhotosNeverTheThumbnails)
{
    const std::optional<std::uint16_t> thumbnail_cases[] = {std::nullopt, 1, 6};
    for (const bool big_endian : {false, true}) {
        // A photo value of 0 means that IFD0 gets no Orientation at all. The expected result is
        // then the fallback 0, even where the thumbnail has 6.
        for (const std::uint16_t photo : {0, 1, 6, 8}) {
            for (const auto thumbnail : thumbnail_cases) {
                SCOPED_TRACE(testing::Message() << "IFD0 " << photo << " IFD1 " << thumbnail.value_or(0)
                                                << " big endian " << big_endian);
                tiff_builder t(big_endian);
                const int ifd0 = t.add_directory();
                const int ifd1 = t.add_directory();
                t.ascii(ifd0, 271, "Phone");
                if (photo != 0)
                    t.shorts(ifd0, 274, {photo});
                // Gives IFD1 an entry even in the cases where it has no Orientation.
                t.shorts(ifd1, 259, {6});
                if (thumbnail)
                    t.shorts(ifd1, 274, {*thumbnail});
                // Without this link IFD0 would end the chain, and the cases would pass without the
                // thumbnail's directory being reached.
                t.link(ifd0, ifd1);
                const prop::set set = parsed(t);
                EXPECT_EQ(set.get_int(prop::orientation, 0), photo);
                // Shows that IFD0 was read, so an orientation of 0 does not come from a block that
                // failed to parse.
                EXPECT_EQ(exif_text(set, prop::camera_manufacturer), "Phone");
            }
        }
    }
}

// Values under 0x4749 map from a scale of 100 to stars: 1 gives 1, 50 gives 3 and 100 gives 5.
// Under 0x4746 a 3 stays 3, while 7 and 99 are too large for stars and give 1 and 5.
TEST(ExifProperties, Ratings)
{
    const struct {
        std::uint16_t tag;
        std::uint16_t value;
        int stars;
    } cases[] = {
        {0x4749, 50, 3}, {0x4749, 1, 1}, {0x4749, 100, 5}, {0x4749, 0, 0},
        {0x4746, 99, 5}, {0x4746, 3, 3}, {0x4746, 0, 0},   {0x4746, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.value);
        tiff_builder t;
        t.add_directory();
        t.shorts(0, c.tag, {c.value});
        const prop::set set = parsed(t);
        // A value of 0 must leave the rating unset rather than store 0, which the fallback of -1
        // tells apart.
        EXPECT_EQ(set.get_int(prop::rating, -1), c.stars == 0 ? -1 : c.stars);
    }
}

TEST(ExifProperties, FNumberAndApertureFillEachOther)
{
    tiff_builder f;
    f.add_directory();
    f.rationals(0, 33437, {{28, 10}});
    const prop::set from_f = parsed(f);
    EXPECT_FLOAT_EQ(from_f.get_real(prop::f_number, 0), 2.8f);
    // The aperture is the APEX value, twice the base-2 logarithm of the f-number: 2 * log2(2.8) is
    // about 2.97.
    EXPECT_NEAR(from_f.get_real(prop::aperture, 0), 2.97, 0.005);

    tiff_builder a;
    a.add_directory();
    a.rationals(0, 37378, {{5, 1}});
    const prop::set from_apex = parsed(a);
    EXPECT_FLOAT_EQ(from_apex.get_real(prop::aperture, 0), 5.0f);
    // The way back is 2 to the power 5/2, about 5.657, yet 5.6 is expected: the derived f-number
    // is not the bare power, and rounding it to one decimal would give 5.7.
    EXPECT_FLOAT_EQ(from_apex.get_real(prop::f_number, 0), 5.6f);

    tiff_builder zero;
    zero.add_directory();
    // An f-number of 0 has no logarithm, so no aperture may be derived from it.
    zero.rationals(0, 33437, {{0, 1}});
    EXPECT_TRUE(parsed(zero).is_null(prop::aperture));
}

// Only the degrees of the latitude and the two reference letters vary. The latitude has 30
// minutes; the longitude is 0 degrees, 7 minutes and 39 seconds, the seconds stored as 3900/100.
tiff_builder gps(std::pair<std::uint32_t, std::uint32_t> lat_degrees, const char* lat_ref, const char* lon_ref)
{
    tiff_builder t(true);
    const int ifd0 = t.add_directory();
    const int g = t.add_directory();
    t.pointer(ifd0, 34853, g);
    t.ascii(g, 1, lat_ref).rationals(g, 2, {lat_degrees, {30, 1}, {0, 1}});
    t.ascii(g, 3, lon_ref).rationals(g, 4, {{0, 1}, {7, 1}, {3900, 100}});
    return t;
}

TEST(ExifProperties, GpsPosition)
{
    const prop::set set = parsed(gps({51, 1}, "N", "W"));
    EXPECT_FLOAT_EQ(set.get_real(prop::latitude, 180), 51.5f);
    // 7/60 + 39/3600 is 0.1275, and the reference W makes it negative, as S does for the latitude
    // below.
    EXPECT_FLOAT_EQ(set.get_real(prop::longitude, 180), -0.1275f);

    const prop::set south = parsed(gps({33, 1}, "S", "E"));
    EXPECT_FLOAT_EQ(south.get_real(prop::latitude, 180), -33.5f);
    EXPECT_FLOAT_EQ(south.get_real(prop::longitude, 180), 0.1275f);

    // Latitude 0 30' is not 0: only an exact 0 is dropped.
    tiff_builder equator(true);
    equator.add_directory();
    equator.add_directory();
    equator.pointer(0, 34853, 1).rationals(1, 2, {{0, 1}, {0, 1}, {0, 1}}).rationals(1, 4, {{10, 1}, {0, 1}, {0, 1}});
    const prop::set none = parsed(equator);
    EXPECT_TRUE(none.is_null(prop::latitude));
    // The longitude of 10 is expected to be missing too, so neither half of the position is set
    // alone.
    EXPECT_TRUE(none.is_null(prop::longitude));
}

// Lays out IFD0 with the maker, an Exif directory and a maker note whose tag 1 holds the lens
// settings. The lens model, if given, is added after the note, so the reader meets it later.
tiff_builder canon_note(const char* make, std::int16_t lens_type, std::int16_t longest, std::int16_t shortest,
                        std::int16_t units, const char* lens_model = nullptr)
{
    tiff_builder t;
    const int ifd0 = t.add_directory();
    const int exif = t.add_directory();
    const int note = t.add_directory();
    t.ascii(ifd0, 271, make).pointer(ifd0, 34665, exif);
    t.maker_note(exif, note);
    if (lens_model)
        t.ascii(exif, 42036, lens_model);
    // The 22 leading numbers are filler equal to their own index; they put the lens type at index
    // 22, the longest and shortest focal lengths at 23 and 24 and the units at 25. Adding or
    // removing one would shift all four. The casts are needed because a braced list does not allow
    // narrowing from a signed value.
    std::initializer_list<std::uint16_t> settings = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
        static_cast<std::uint16_t>(lens_type), static_cast<std::uint16_t>(longest),
        static_cast<std::uint16_t>(shortest), static_cast<std::uint16_t>(units), 0, 0, 0};
    t.shorts(note, 1, settings);
    return t;
}

// A known type gives its name, and type 0 falls back to the focal range, shortest first, or to one
// length when both are equal. With 0 units there is nothing to divide by, so no lens is set. An
// unknown type such as 9999 does not fall back to the range, and another maker's note is not read
// as Canon's.
TEST(ExifProperties, CanonMakerNoteLens)
{
    const struct {
        const char* name;
        tiff_builder block;
        const char* lens;
    } cases[] = {
        {"ByType", canon_note("Canon", 1, 50, 50, 1), "Canon EF 50mm f/1.8"},
        {"ByFocalRange", canon_note("Canon", 0, 55, 18, 1), "18.0-55.0mm"},
        {"FixedFocal", canon_note("Canon", 0, 100, 100, 1), "100.0mm"},
        {"NoUnits", canon_note("Canon", 0, 55, 18, 0), "(absent)"},
        {"UnknownType", canon_note("Canon", 9999, 55, 18, 1), "(absent)"},
        {"NotCanon", canon_note("NIKON CORPORATION", 1, 50, 50, 1), "(absent)"},
        {"LensModelLaterWins", canon_note("Canon", 1, 50, 50, 1, "EF50mm f/1.8"), "EF50mm f/1.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exif_text(parsed(c.block), prop::lens), c.lens);
    }
}

TEST(ExifProperties, CommentsFromUserCommentAndXpComment)
{
    tiff_builder user;
    user.add_directory();
    // The length of 13 covers the 8-byte character code and the 5 letters; without it the string
    // would end at the first NUL. The code must not show up in the comment.
    user.undefined(0, 37510, std::string("ASCII\0\0\0hello", 13));
    EXPECT_EQ(exif_text(parsed(user), prop::comment), "hello");

    tiff_builder header_only;
    header_only.add_directory();
    header_only.undefined(0, 37510, std::string("ASCII\0\0\0", 8));
    // A character code with no text behind it leaves the comment unset, not empty.
    EXPECT_TRUE(parsed(header_only).is_null(prop::comment));

    // UTF-16 text, low byte first: four letters and a terminator make 10 bytes, and the terminator
    // must not reach the property.
    const std::string xp("n\0o\0t\0e\0\0\0", 10);
    tiff_builder xp_only;
    xp_only.add_directory();
    xp_only.undefined(0, 40092, xp, 1);
    EXPECT_EQ(exif_text(parsed(xp_only), prop::comment), "note");

    tiff_builder both;
    both.add_directory();
    both.undefined(0, 37510, std::string("ASCII\0\0\0first", 13)).undefined(0, 40092, xp, 1);
    // With both present, the user comment, which comes first in the block, is kept.
    EXPECT_EQ(exif_text(parsed(both), prop::comment), "first");
}

}  // namespace
