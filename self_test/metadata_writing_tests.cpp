// self_test/metadata_writing_tests.cpp: the self-tests that write metadata
// into scratch copies of the photo samples and of every other kind the
// writers take, and read it back: added and removed tags, texts, rating and
// places, positions that must or must not be overwritten, text in other
// scripts, a packet in memory, and photos saved in another format.
#include "self_test/test_bodies.h"

#include "foundation/text.h"
#include "foundation/words.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "metadata/xmp_reader.h"
#include "metadata/xmp_writer.h"
#include "self_test/assertions.h"
#include "self_test/edit_samples.h"
#include "self_test/fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace te {
namespace {

// codecs::scan_metadata of `path`.
prop::set writing_scan(const file_path& path)
{
    pix::codecs reader;
    pix::image picture;
    // Starts empty, and the result of the scan is dropped, so a failed scan shows up in the
    // callers' comparisons as missing values.
    prop::set properties;
    (void)reader.scan_metadata(path, picture, properties);
    return properties;
}

// The properties codecs::load_image gives `path`.
prop::set writing_load(const file_path& path)
{
    pix::codecs reader;
    prop::set properties;
    (void)reader.load_image(path, properties);
    return properties;
}

// The sample's own tags and `added`, each once (ignoring case), sorted
// and joined by blanks.
std::string tags_with(const prop::set& sample, const std::vector<std::string>& added)
{
    prop::set merged;
    std::vector<std::string> all = tag_values(sample);
    for (const std::string& tag : added) {
        // The search runs over the growing list, so a tag repeated within `added` is caught as
        // well as one the sample has. With "Key1" in the sample and "key1", "key2" added, only
        // "key2" is appended.
        const bool present = std::any_of(all.begin(), all.end(),
                                         [&](const std::string& t) { return str::icmp(t.c_str(), tag.c_str()) == 0; });
        if (!present)
            all.push_back(tag);
    }
    // Going back through a property set lets the expected text be made by the same sorted_tag_text
    // that test_update_file applies to the tags it reads back, so both sides share one order and
    // one way of joining.
    for (const std::string& tag : all)
        merged.insert(prop::key_val::of_text(prop::tag, str::string_pool::instance().intern(tag)));
    return sorted_tag_text(merged);
}

// The tag values of `before` other than `removed`, in their order, joined
// by blanks.
std::string tags_without(const prop::set& before, const char* removed)
{
    std::string text;
    for (const std::string& tag : tag_values(before)) {
        // The blank depends on whether any text is there yet, not on the position of the tag, so
        // dropping the first tag leaves no leading blank: "key1 key2 key3" without "key2" gives
        // "key1 key3", and without "key1" gives "key2 key3". Case is ignored, and every match is
        // dropped.
        if (str::icmp(tag.c_str(), removed) != 0)
            text += (text.empty() ? "" : " ") + tag;
    }
    return text;
}

// The New York place written into a copy of `sample`, read back by part.
void write_new_york_and_check(const char* sample, const char* latitude, const char* longitude)
{
    const file_path copy = copy_sample_to_scratch(sample);
    prop::metadata_edits edits;
    add_new_york(edits);
    write_edits(copy, edits);
    // Each block is read alone, so a value missing from one cannot be covered by the same value in
    // another.
    const prop::set exif = load_photo_metadata(metadata_exif, copy);
    const prop::set iptc = load_photo_metadata(metadata_iptc, copy);
    const prop::set xmp = load_photo_metadata(metadata_xmp, copy);
    should_have_new_york(iptc, "IPTC");
    // Only the Exif position differs between the callers, which is why it comes in as text; the
    // IPTC and XMP checks are the same for both.
    should_equal(latitude, exif.text(prop::latitude, false), prop::latitude->name, "EXIF");
    should_equal(longitude, exif.text(prop::longitude, false), prop::longitude->name, "EXIF");
    should_have_new_york(xmp, "XMP");
}

}  // namespace

void test_add_tags_jpg()
{
    const file_path copy = copy_sample_to_scratch("Test.jpg");
    prop::metadata_edits edits;
    add_tags(edits, str::split_words("xxxx yyyy"));
    write_edits(copy, edits);
    // The untouched sample is the reference: adding tags must leave the properties compared below
    // as they were.
    const prop::set sample = load_file_properties(sample_path("Test.jpg"));
    const prop::set result = load_file_properties(copy);
    for (const prop::key* k : {prop::dimensions, prop::created, prop::title, prop::comment})
        should_equal_property(sample, result, k);
    // The first three tags are the sample's own, so this also shows that adding does not replace
    // them.
    should_equal("key1 key2 key3 xxxx yyyy", sorted_tag_text(result), prop::tag->name);
}

void test_save_as(const char* extension, bool keeps_metadata)
{
    const file_path saved = make_scratch_file(extension);
    pix::codecs writer;
    // Default edits are passed, so the picture size can be compared with the sample's below. A
    // failed save throws here with the writer's own message instead of surfacing later as a
    // property mismatch.
    if (const auto made = writer.save_edited(sample_path("Test.jpg"), saved, pix::image_edits{}, 90); !made)
        throw self_test_failure(std::string("Test - save: Test.jpg could not be saved as ") + extension + ": " + made.text());
    const prop::set sample = load_file_properties(sample_path("Test.jpg"));
    const prop::set result = load_file_properties(saved);
    // The size is checked before the early return because it must hold for every format, even one
    // that drops the texts.
    should_equal_property(sample, result, prop::dimensions);
    if (!keeps_metadata)
        return;  // a GIF need not keep dates or texts
    for (const prop::key* k : {prop::created, prop::title, prop::comment})
        should_equal_property(sample, result, k);
}

void test_update_file(const char* sample_name)
{
    // Two copies keep the edits apart: `a` takes tags and texts and later a tag removal, `b` only
    // the place, so its texts can be compared with the untouched sample.
    const file_path a = copy_sample_to_scratch(sample_name);
    const file_path b = copy_sample_to_scratch(sample_name);
    const std::vector<std::string> added{"key1", "key2", "key3"};

    prop::metadata_edits texts;
    add_tags(texts, added);
    texts.values.set_string(prop::copyright, "Copyright xx");
    texts.values.set_int(prop::rating, 3);
    texts.values.set_string(prop::title, "Title xx");
    texts.values.set_string(prop::description, "Description xx");
    write_edits(a, texts);
    // Scanned the same way as the edited copy, so a difference comes from the edit and not from
    // the way of reading.
    const prop::set sample = writing_scan(sample_path(sample_name));
    const prop::set scanned = writing_scan(a);
    should_equal_media_properties(sample, scanned);
    should_equal_media_properties(sample, writing_load(a));
    should_have_property("Title xx", scanned, prop::title);
    should_have_property("Description xx", scanned, prop::description);
    should_have_property("Copyright xx", scanned, prop::copyright);
    should_have_property("3 stars", scanned, prop::rating);
    // The sample may bring tags of its own, so the expected text is built from them: a sample
    // without tags gives "key1 key2 key3", and so does one that already has just these three.
    should_equal(tags_with(sample, added), sorted_tag_text(scanned), prop::tag->name);

    prop::metadata_edits place;
    add_new_york(place);
    write_edits(b, place);
    // Read anew with load_file_properties because `placed` is read that way; the scan above would
    // not be a like-for-like reference.
    const prop::set sample_listed = load_file_properties(sample_path(sample_name));
    const prop::set placed = load_file_properties(b);
    should_equal_media_properties(sample_listed, placed);
    for (const prop::key* k : {prop::tag, prop::copyright, prop::rating, prop::title, prop::comment})
        should_equal_property(sample_listed, placed, k);
    should_have_new_york(placed, "Test");

    // Must be read after the first write and before the removal: "key2" is in `a` only through the
    // earlier edit or the sample, and this is the state the removal is measured against.
    const prop::set before = load_file_properties(a);
    prop::metadata_edits removal;
    remove_tags(removal, {"key2"});
    write_edits(a, removal);
    const prop::set after = load_file_properties(a);
    should_equal_media_properties(before, after);
    // Neither side is sorted, so the remaining tags must also keep their order.
    should_equal(tags_without(before, "key2"), str::join(tag_values(after), " ", false), prop::tag->name);
}

// The expected latitude follows from dropping the fraction of a second: 0.71427° is 42.8562', and
// 0.8562' is 51.37", kept as 51".
void test_update_gps_in_exif()
{
    // Exif keeps whole seconds: 40.71427 is 40° 42' 51", read back as
    // 40.71417; -74.00597 is 74° 0' 21" west, -74.0058333, which the
    // property holds as a float (-74.005836) and shows as -74.00584.
    write_new_york_and_check("IMG_9340.jpg", "40.71417", "-74.00584");
}

// The expected numbers are those the reading tests list for the Exif block of this sample, so both
// places must change together if its position does.
void test_not_overwrite_gps()
{
    // "OverwriteGpsCoordinates" is off: the position the photo has stays,
    // the place names are written.
    write_new_york_and_check("test.jpg", "50.08805", "14.42083");
}

void test_update_xmp()
{
    // Starting from an empty packet means that whatever is read back can only come from the edits.
    const platform::result<std::string> packet =
        prop::xmp_io::update(std::string(), full_edits(), prop::xmp_io::write_options{});
    if (!packet)
        throw self_test_failure("Test - XMP: the edits could not be written into an empty packet: " + packet.text());
    prop::set properties;
    // The span borrows the bytes of `packet`, which must stay alive and unchanged until parse
    // returns; its length comes from the string's size, not from a terminating null.
    prop::xmp_io::parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(packet->data()),
                                                      packet->size()),
                        properties);
    should_have_full_edits(properties, full_edit_keys::all, "key1 key2 key3", "Tags");
}

void test_handle_international_characters()
{
    const std::string description = str::utf16_to_utf8(u"In vollen Zügen genießen");
    // The round trip through UTF-16 is checked before a file is involved, so a loss in the
    // conversion is not mistaken for a fault of a writer.
    should_equal(description, str::utf16_to_utf8(str::utf8_to_utf16(description.c_str()).c_str()), "");

    const file_path copy = copy_sample_to_scratch("test.jpg");
    // Two of the tags contain blanks and must each stay a single tag; "Ž" lies outside Latin-1,
    // while "ü" and "æ" lie within it.
    const std::vector<std::string> added{str::utf16_to_utf8(u"In vollen Zügen genießen"),
                                         str::utf16_to_utf8(u"Nældens takvinge"), str::utf16_to_utf8(u"Žižkov")};
    prop::metadata_edits edits;
    edits.values.set_string(prop::description, description);
    add_tags(edits, added);
    // The sample's own tags go in the same edit, so the tags left must be exactly `added`.
    remove_tags(edits, {"key1", "key2", "key3"});
    write_edits(copy, edits);

    const prop::set exif = load_photo_metadata(metadata_exif, copy);
    const prop::set iptc = load_photo_metadata(metadata_iptc, copy);
    const prop::set xmp = load_photo_metadata(metadata_xmp, copy);
    should_equal(description, xmp.text(prop::description, false), prop::description->name, "XMP");
    should_equal(description, exif.text(prop::description, false), prop::description->name, "XMP");
    should_equal(description, iptc.text(prop::description, false), prop::description->name, "IPC");

    // The order in which a block returns its tags is not under test, so both sides are sorted with
    // the same case-ignoring comparison and joined with the same arguments. Changing one side
    // alone would make equal tags compare as different.
    std::vector<std::string> sorted = added;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return str::icmp(a.c_str(), b.c_str()) < 0; });
    const std::string joined = str::join(sorted, " ", true);
    auto sorted_joined = [](const prop::set& properties) {
        std::vector<std::string> tags = tag_values(properties);
        std::sort(tags.begin(), tags.end(),
                  [](const std::string& a, const std::string& b) { return str::icmp(a.c_str(), b.c_str()) < 0; });
        return str::join(tags, " ", true);
    };
    // Tags are compared for XMP and IPTC only; the reading tests expect none from the Exif block.
    should_equal(joined, sorted_joined(xmp), "XMP Tags");
    should_equal(joined, sorted_joined(iptc), "IPTC Tags");
    // Last comes a scan of the whole file, where the blocks are read together: the description and
    // the tags must come out the same as from a single block.
    const prop::set scanned = writing_scan(copy);
    should_have_property(description, scanned, prop::description);
    should_equal(joined, sorted_joined(scanned), "Tags");
}

}  // namespace te
