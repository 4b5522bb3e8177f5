// self_test/metadata_reading_tests.cpp: the self-tests of what the metadata
// readers take from the sample "Test.jpg": its Exif, IPTC and XMP blocks
// each alone and all three together; from an XMP sidecar; and from samples
// of every kind read the three ways the codecs read a file.
#include "self_test/test_bodies.h"

#include "foundation/text.h"
#include "metadata/property_key.h"
#include "metadata/xmp_files.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/media_samples.h"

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

// The photographer of the sidecar sample, and his web site.
constexpr char sidecar_photographer[] = "Anders Lund";
constexpr char sidecar_web_site[] = "https://anderslund.example.org";

}  // namespace

void test_read_xmp_sidecar()
{
    prop::set properties;
    prop::xmp_io::parse(sample_path("IMG_0604.xmp"), properties);
    should_have_property("Flower", properties, prop::title);
    should_have_property("Blomst", properties, prop::tag);
    should_have_property(str::utf16_to_utf8(u"Følfod ( Tussilago farfara ) Lægeurt"), properties, prop::description);
    should_have_property(std::string(sidecar_photographer) + " " + sidecar_web_site, properties, prop::copyright);
    should_have_property(std::string(sidecar_photographer) + ".\n" + sidecar_web_site, properties, prop::artist);
    should_have_property("EF100mm f/2.8L Macro IS USM", properties, prop::lens);
    should_have_property("56.19283", properties, prop::latitude);
    should_have_property("9.88415", properties, prop::longitude);
    should_have_property("Canon", properties, prop::camera_manufacturer);
    should_have_property("Canon EOS 50D", properties, prop::camera);
    should_have_property("IMG_0604.CR2", properties, prop::raw_file);
    should_have_property("Denmark", properties, prop::country);
}

void test_load_metadata_from(const char* name)
{
    const file_path sample = sample_path(name);
    const prop::set reference = scan_sample(sample);
    should_have_properties(reference, thumbnail_sample(sample), "with thumb");
    should_have_properties(reference, load_sample(sample), "with image");
}

void test_read_metadata()
{
    should_read_test_jpg(metadata_exif, test_jpg_exif, "Should  read EXIF metadata");
    should_read_test_jpg(metadata_iptc, test_jpg_iptc, "Should  read IPTC metadata");
    should_read_test_jpg(metadata_xmp, test_jpg_xmp, "Should  read XMP metadata");
    should_read_test_jpg(metadata_all, test_jpg_expected, "Should  read metadata");
}

}  // namespace te
