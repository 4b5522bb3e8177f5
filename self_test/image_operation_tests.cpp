// self_test/image_operation_tests.cpp: the self-tests of the photo
// operations that rotating, resizing and the editor rely on (each result
// saved to a scratch file and read back), and of reading two saved answers
// of the Facebook photo service with the program's own JSON reader.
#include "self_test/test_bodies.h"

#include "foundation/json_reader.h"
#include "media/codecs.h"
#include "media/geometry.h"
#include "media/image_edits.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <string>
#include <vector>

namespace te {
namespace {

constexpr int saved_quality = 90;

// The quad of the whole sample `name`, sized as the codecs load it.
pix::quadd full_picture_quad(const char* name)
{
    pix::codecs reader;
    prop::set properties;
    const auto picture = reader.load_image(sample_path(name), properties);
    return picture ? pix::quadd::of_size(picture->width(), picture->height()) : pix::quadd::of_size(0, 0);
}

// The sample `name` saved with `edits` into a new scratch JPEG.
file_path save_edited_copy(const char* name, const pix::image_edits& edits)
{
    const file_path copy = make_scratch_file(".jpg");
    pix::codecs writer;
    if (const auto made = writer.save_edited(sample_path(name), copy, edits, saved_quality); !made)
        throw self_test_failure(std::string("Test - save: ") + name + " could not be saved edited: " + made.text());
    return copy;
}

}  // namespace

void test_parse_facebook_json()
{
    const util::json::value state = util::json::parse_file(sample_path("facebook.state.json"));
    should_equal("100004217", state["id"].text, "Id");
    const util::json::value albums = util::json::parse_file(sample_path("facebook.albums.json"));
    const std::vector<util::json::value> data = albums.member_array("data");
    should_equal_int(19, static_cast<int>(data.size()), "data");
    should_equal("10150146071791729", data[0]["id"].text, "id");
    should_equal("Wall Photos", data[0]["name"].text, "name");
    should_equal_bool(false, data[0]["can_upload"].boolean, "can_upload", "Test");
}

void test_rotate()
{
    pix::image_edits edits;
    edits.quad = full_picture_quad("Test.jpg").transform(pix::orientation::rotate_90_clockwise);
    const file_path turned = save_edited_copy("Test.jpg", edits);
    const prop::set properties = load_file_properties(turned);
    should_equal_property(load_file_properties(sample_path("Test90.jpg")), properties, prop::dimensions);
    should_have_property_table(test_jpg_expected, properties);
}

void test_rotate_133()
{
    pix::image_edits edits;
    const pix::quadd whole = full_picture_quad("Test.jpg");
    edits.quad = whole.rotate_about(whole.center(), 133.0);
    const prop::set properties = load_file_properties(save_edited_copy("Test.jpg", edits));
    // A turned crop is kept inside the picture (no empty corners): the
    // 576 x 384 quad turned by 133 degrees about its centre becomes the
    // rectangle of its own angle and shape that fits, 324 x 216.
    should_have_property("324x216", properties, prop::dimensions);
    should_have_property_table(test_jpg_expected, properties);
}

void test_rotate_lossless()
{
    pix::image_edits edits;
    edits.quad = pix::quadd::of_size(640, 480).transform(pix::orientation::rotate_90_clockwise);
    const file_path turned = save_edited_copy("Lossless0.jpg", edits);
    should_equal_property(load_file_properties(sample_path("Lossless90.jpg")), load_file_properties(turned),
                          prop::dimensions);
}

void test_resize()
{
    pix::image_edits edits;
    edits.resize_width = 200;
    edits.resize_height = 150;
    const prop::set properties = load_file_properties(save_edited_copy("Test.jpg", edits));
    should_have_property("200x133", properties, prop::dimensions);
}

}  // namespace te
