// self_test/raw_tests.cpp: the self-tests of camera raw files: the camera
// data and XMP of a Canon CR2, a sidecar merged into its properties, the
// sensor picture developed into a JPEG that keeps the metadata, and edits
// written into a sidecar beside a copy.
#include "self_test/test_bodies.h"

#include "foundation/text.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "metadata/property_key.h"
#include "metadata/xmp_files.h"
#include "metadata/xmp_writer.h"
#include "self_test/assertions.h"
#include "self_test/edit_samples.h"
#include "self_test/fixtures.h"

#include <string>

namespace te {
namespace {

// What the XMP of "raw/Screws.CR2" gives, and what a developed copy keeps.
const property_expectation screws_metadata[] = {
    {prop::title, u"Screws on Desk"},
    {prop::copyright, u"Copyright"},
    {prop::tag, u"Desk Macro Screws"},
    {prop::description, u"This is a Description"},
    {prop::comment, u"This is a Comment"},
    {prop::rating, u"4 stars"},
    {prop::dimensions, u"3522x2348"},
    {prop::megapixels, u"10 megapixels"},
    {prop::artist, u""},
    {prop::null, nullptr},
};

// What LibRaw reads of the camera: the sensor picture is 3596 x 2360, of
// which LibRaw keeps 3522 x 2348 for an EOS-1D Mark II (8.3 million
// pixels, shown rounded as 10 megapixels).
const property_expectation screws_camera[] = {
    {prop::f_number, u"f/2.8"},
    {prop::camera_manufacturer, u"Canon"},
    {prop::camera, u"EOS-1D Mark II"},
    {prop::exposure, u"1/25s"},
    {prop::focal_length, u"100mm"},
    {prop::format, u"RGBG"},
    {prop::iso, u"ISO100"},
    {prop::created, u"2011-9-23"},
    {prop::null, nullptr},
};

// The photographer of the sidecars.
constexpr char raw_photographer[] = "Anders Lund";

file_path screws_path()
{
    return file_path(test_data_folder().combine("raw"), "Screws.CR2");
}

}  // namespace

void test_load_raw()
{
    const prop::set properties = load_file_properties(screws_path());
    should_have_property_table(screws_metadata, properties);
    should_have_property_table(screws_camera, properties);
}

void test_merge_xmp_sidecar()
{
    prop::set properties = load_file_properties(sample_path("Gherkin.CR2"));
    prop::set sidecar;
    prop::xmp_io::parse(sample_path("Gherkin.XMP"), sidecar);
    properties.merge(sidecar);
    should_have_property("Canon", properties, prop::camera_manufacturer);
    should_have_property("United Kingdom", properties, prop::country);
    should_have_property(str::utf16_to_utf8(u"\u00A9 ") + raw_photographer, properties, prop::copyright);
    should_have_property(raw_photographer, properties, prop::artist);
}

void test_convert_raw_to_jpeg()
{
    const file_path converted = make_scratch_file(".jpg");
    pix::codecs writer;
    if (const auto made = writer.save_edited(screws_path(), converted, pix::image_edits{}, 90); !made)
        throw self_test_failure(std::string("Test - save: raw/Screws.CR2 could not be converted: ") + made.text());
    should_have_property_table(screws_metadata, load_file_properties(converted));
}

void test_update_xmp_sidecar()
{
    const file_path copy = copy_sample_to_scratch("Gherkin.CR2");
    add_scratch_file(prop::xmp_io::sidecar_of(copy));
    prop::metadata_edits edits;
    add_tags(edits, {"key1", "key2", "key3"});
    edits.values.set_string(prop::copyright, "Copyright");
    edits.values.set_int(prop::rating, 3);
    edits.values.set_string(prop::title, "Title");
    edits.values.set_string(prop::description, "Description");
    write_edits(copy, edits);
    const prop::set properties = load_file_properties(copy);
    should_equal("key1 key2 key3", sorted_tag_text(properties), prop::tag->name);
    should_have_property("Copyright", properties, prop::copyright);
    should_have_property("3 stars", properties, prop::rating);
    should_have_property("Title", properties, prop::title);
    should_have_property("Description", properties, prop::description);
}

}  // namespace te
