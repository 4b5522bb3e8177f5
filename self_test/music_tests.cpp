// self_test/music_tests.cpp: the self-tests of what the program reads from
// and writes into music files: ID3 tags of three MP3 samples (two tag
// versions), the same values by all three ways the codecs read a file, the
// cover picture of an iTunes-tagged AAC file, and the full set of edits
// written into an MP3 and read back.
#include "self_test/test_bodies.h"

#include "metadata/media_scanner.h"
#include "metadata/property_key.h"
#include "self_test/assertions.h"
#include "self_test/edit_samples.h"
#include "self_test/fixtures.h"
#include "self_test/media_samples.h"

#include <string>

namespace te {
namespace {

// The band and the singer of the music samples.
constexpr char16_t music_band[] = u"The Quiet Lanterns";
constexpr char16_t music_singer[] = u"Maren Holt";

const property_expectation colorblind_expected[] = {
    {prop::artist, music_band},
    {prop::album, u"This Desert Life"},
    {prop::comment, u"Comments"},
    {prop::rating, u"5 stars"},
    {prop::genre, u"Rock"},
    {prop::duration, u"3:24"},
    {prop::sample_rate, u"22kHz"},
    {prop::channels, u"2"},
    {prop::null, nullptr},
};

const property_expectation games_expected[] = {
    {prop::artist, music_singer},
    {prop::album, u"Hit"},
    {prop::title, u"Games Without Frontiers"},
    {prop::year, u"2003"},
    {prop::genre, u"Rock"},
    {prop::null, nullptr},
};

// ID3v2.4: the year from the time stamp, the genre given by its number.
const property_expectation wonder_expected[] = {
    {prop::artist, music_band},
    {prop::album, u"Under The Iron Sea"},
    {prop::title, u"Is It Any Wonder?"},
    {prop::year, u"2006"},
    {prop::genre, u"Rock"},
    {prop::null, nullptr},
};

}  // namespace

void test_load_mp3()
{
    const file_path colorblind = sample_path("Colorblind.mp3");
    should_have_property_table(colorblind_expected, scan_sample(colorblind));
    should_have_property_table(colorblind_expected, thumbnail_sample(colorblind));
    should_have_property_table(colorblind_expected, load_sample(colorblind));
    should_have_property_table(games_expected, scan_sample(sample_path("Games Without Frontiers.mp3")));
    should_have_property_table(wonder_expected, scan_sample(sample_path("Is It Any Wonder.mp3")));
}

void test_load_cover_art()
{
    bool has_picture = false;
    (void)thumbnail_sample(sample_path("This Year's Love.m4a"), &has_picture);
    should_equal_bool(true, has_picture, "with image", "Test");
}

void test_update_mp3()
{
    const file_path copy = copy_sample_to_scratch("Colorblind.mp3");
    prop::metadata_edits edits = full_edits(full_edit_keys::music);
    edits.values.set_string(prop::description, "New comments added");
    write_edits(copy, edits);
    const prop::set properties = read_with(prop::media_scanner::read_mp3, copy);
    should_have_full_edits(properties, full_edit_keys::music, "key1 key2 key3", "XMP - Tags", "New comments added");
}

}  // namespace te
