// self_test/metadata_reading_tests.cpp: the self-tests of what the metadata
// readers take from the sample "Test.jpg": its Exif, IPTC and XMP blocks
// each alone and all three together.
#include "self_test/test_bodies.h"

#include "foundation/text.h"
#include "metadata/property_key.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <string>

namespace te {
namespace {

// What the Exif block alone gives.
const property_expectation test_jpg_exif[] = {
    {prop::created, u"2012-9-14"},
    {prop::camera_manufacturer, u"Canon"},
    {prop::camera, u"Canon EOS 7D"},
    {prop::lens, u"EF-S15-85mm f/3.5-5.6 IS USM"},
    {prop::title, u""},
    {prop::description, u"Caption"},
    {prop::comment, u""},
    {prop::tag, u""},
    {prop::city, u""},
    {prop::state, u""},
    {prop::country, u""},
    {prop::latitude, u"50.08805"},
    {prop::longitude, u"14.42083"},
    {prop::copyright, u"Copyright"},
    {prop::rating, u""},
    {prop::null, nullptr},
};

// What the IPTC blocks alone give.
const property_expectation test_jpg_iptc[] = {
    {prop::created, u""},
    {prop::title, u"Title"},
    {prop::description, u"Caption"},
    {prop::comment, u""},
    {prop::artist, u""},
    {prop::tag, u"key1 key2 key3"},
    {prop::city, u"Prague"},
    {prop::state, u"Hlavní Mesto Praha"},
    {prop::country, u"Czech Republic"},
    {prop::latitude, u""},
    {prop::longitude, u""},
    {prop::camera_manufacturer, u""},
    {prop::camera, u""},
    {prop::lens, u""},
    {prop::copyright, u"Copyright"},
    {prop::rating, u""},
    {prop::null, nullptr},
};

// What the XMP packet alone gives.
const property_expectation test_jpg_xmp[] = {
    {prop::created, u"2012-9-14"},
    {prop::title, u"Title"},
    {prop::description, u"Caption"},
    {prop::comment, u""},
    {prop::tag, u"key1 key2 key3"},
    {prop::artist, u""},
    {prop::city, u"Prague"},
    {prop::state, u"Hlavní Mesto Praha"},
    {prop::country, u"Czech Republic"},
    {prop::latitude, u""},
    {prop::longitude, u""},
    {prop::camera_manufacturer, u""},
    {prop::camera, u""},
    {prop::lens, u"EF-S15-85mm f/3.5-5.6 IS USM"},
    {prop::copyright, u"Copyright"},
    {prop::rating, u"4 stars"},
    {prop::null, nullptr},
};

// The parts of "Test.jpg" that `parts` names must give `table`; a
// mismatch names `test`.
void should_read_test_jpg(int parts, const property_expectation* table, const std::string& test)
{
    should_have_property_table(table, load_photo_metadata(parts, sample_path("Test.jpg")), test);
}

}  // namespace

void test_read_metadata()
{
    should_read_test_jpg(metadata_exif, test_jpg_exif, "Should  read EXIF metadata");
    should_read_test_jpg(metadata_iptc, test_jpg_iptc, "Should  read IPTC metadata");
    should_read_test_jpg(metadata_xmp, test_jpg_xmp, "Should  read XMP metadata");
    should_read_test_jpg(metadata_all, test_jpg_expected, "Should  read metadata");
}

}  // namespace te
