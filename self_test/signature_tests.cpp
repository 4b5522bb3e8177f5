// self_test/signature_tests.cpp: the self-tests of the image signature that
// finds duplicate photos: the same from encoded bytes and from decoded
// pixels, unchanged by quarter turns and downscaling, different for another
// photo, stored in the index as computed; the duplicate search grouping
// the turned copies of one photo; and the interest-point detector and
// matcher running over four thumbnails.
#include "self_test/test_bodies.h"

#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/load_item_thumbnail.h"
#include "media/codecs.h"
#include "media/image_features.h"
#include "media/image_signature.h"
#include "media/jpeg_transform.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/sample_index.h"

#include <memory>
#include <string>
#include <vector>

namespace te {
namespace signature_tests {

const pix::sizei thumbnail_size{default_thumbnail_side, default_thumbnail_side};

pix::image load_sample_picture(pix::codecs& reader, const char* name)
{
    prop::set properties;
    auto picture = reader.load_image(sample_path(name), properties);
    if (!picture)
        throw self_test_failure(std::string("Test - ") + name + " cannot be read: " + picture.text());
    return std::move(*picture);
}

pix::surface sample_thumbnail(pix::codecs& reader, const char* name)
{
    prop::set properties;
    auto thumbnail = reader.thumbnail(sample_path(name), properties, thumbnail_size);
    if (!thumbnail)
        throw self_test_failure(std::string("Test - no thumbnail of ") + name + ": " + thumbnail.text());
    return std::move(*thumbnail);
}

image_signature thumbnail_signature(pix::codecs& reader, const char* name)
{
    return pix::codecs::surface_signature(sample_thumbnail(reader, name));
}

std::shared_ptr<file_item> loaded_sample(item_index_state& index, pix::codecs& reader, const char* name)
{
    std::shared_ptr<file_item> item = load_item_thumbnail(sample_path(name), index, reader);
    if (!item)
        throw self_test_failure(std::string("Test - ") + name + " cannot be read");
    return item;
}

// The signature of `item`'s stored row; empty when it has none.
image_signature stored_signature_of(const file_item& item, const item_index_state& index)
{
    const auto stored = index.find_stored_row({item.name, item.modified, static_cast<std::int64_t>(item.size)});
    return stored ? stored->signature : image_signature{};
}

void should_be_similar(const image_signature& a, const image_signature& b, const char* subject)
{
    should_equal_bool(true, signature_is_similar(a, b), subject, "Test");
}

}  // namespace signature_tests

using namespace signature_tests;

void test_hash_image()
{
    pix::codecs reader;
    const pix::image turned = pix::rotated_clockwise(load_sample_picture(reader, "Test.jpg"));
    const pix::image other = pix::rotated_clockwise(load_sample_picture(reader, "IMG_0096.JPG"));

    // A JPEG whose shorter side is 384 pixels or more has its signature read
    // from a decode reduced by the library's DCT scaling, which moves a byte
    // here and there by one or two (also between quarter turns): the
    // signatures must be near copies, not equal bytes.
    const image_signature encoded = reader.image_signature(turned);
    const image_signature decoded = pix::codecs::surface_signature(reader.image_to_surface(turned));
    should_be_similar(encoded, decoded, "Hashing image and surface should match");

    const image_signature different = pix::codecs::surface_signature(reader.image_to_surface(other));
    should_not_equal(different.to_hex(), decoded.to_hex());

    const image_signature turned_twice = reader.image_signature(pix::rotated_clockwise(turned));
    should_be_similar(encoded, turned_twice, "Rotated image hash should match");
}

void test_hash_thumb()
{
    pix::codecs reader;
    const image_signature first = thumbnail_signature(reader, "Test.jpg");
    should_be_similar(first, thumbnail_signature(reader, "Test90.jpg"), "Hash thumb rotated 90");
    should_be_similar(first, thumbnail_signature(reader, "Test180.jpg"), "Hash thumb rotated 180");
    should_be_similar(first, thumbnail_signature(reader, "Test270.jpg"), "Hash thumb rotated 270");
    should_be_similar(first, thumbnail_signature(reader, "Small.jpg"), "Hash thumb small");
}

void test_detect_duplicates()
{
    pix::codecs reader;
    scratch_catalogue run(".jpg");
    index_sample_folder(run.index, run.db);
    const std::vector<std::shared_ptr<file_item>> items = {
        loaded_sample(run.index, reader, "Test.jpg"),
        loaded_sample(run.index, reader, "Test90.jpg"),
        loaded_sample(run.index, reader, "Test180.jpg"),
        loaded_sample(run.index, reader, "Sony.jpg"),
    };
    const image_signature first = thumbnail_signature(reader, "Test.jpg");
    should_be_similar(first, items[0]->signature, "Hash 1");
    should_be_similar(stored_signature_of(*items[0], run.index), first, "Hash in index");
    should_be_similar(stored_signature_of(*items[0], run.index), items[0]->signature, "Hash in index 1");
    should_be_similar(stored_signature_of(*items[1], run.index), items[1]->signature, "Hash in index 2");
    should_be_similar(stored_signature_of(*items[2], run.index), items[2]->signature, "Hash in index 3");

    run.index.find_duplicates(items);
    const int expected[] = {5, 5, 5, 1};
    for (std::size_t i = 0; i < items.size(); ++i)
        should_equal_int(expected[i], items[i]->duplicates, "duplicates");
}

void test_compare_images()
{
    pix::codecs reader;
    const char* const names[] = {"Test.jpg", "Test90.jpg", "Small.jpg", "Lossless0.jpg"};
    std::vector<std::vector<pix::features::image_feature>> features;
    for (const char* name : names)
        features.push_back(pix::features::detect(sample_thumbnail(reader, name)));
    for (std::size_t i = 1; i < features.size(); ++i) {
        std::vector<pix::features::feature_match> matches = pix::features::match(features[0], features[i]);
        pix::features::remove_ambiguous(matches);
    }
}

}  // namespace te
