/*
 * Prepares the input of the metadata writing tests and checks what they read back. A test copies a
 * sample to a scratch file, gathers changes in a prop::metadata_edits, hands both to write_edits,
 * then loads the file again and passes its properties to the checks. The values set in full_edits
 * and add_new_york appear again as expected texts in should_have_full_edits and
 * should_have_new_york, so a change on one side needs the same change on the other.
 */
#include "self_test/edit_samples.h"

#include "foundation/text.h"
#include "metadata/metadata_update.h"
#include "metadata/property_key.h"
#include "platform/write_fs.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <algorithm>

namespace te {

file_path copy_sample_to_scratch(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // The extension keeps its dot: "Test.jpg" gives ".jpg". A name without a dot must not reach
    // substr, which throws for a start of npos, so it gives an empty extension.
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    // make_scratch_file has already recorded this path for deletion, so the copy made under the
    // same path is cleaned up too, even when the test fails later.
    const file_path copy = make_scratch_file(extension);
    platform::write_fs_i& fs = platform::system_write_fs();
    (void)fs.unlink(copy.str());  // the copy makes its file anew
    if (!fs.copy(sample_path(name).str(), copy.str()).ok())
        throw self_test_failure("Test - copy: " + std::string(name) + " could not be copied to " + copy.str());
    return copy;
}

std::vector<std::string> tag_values(const prop::set& properties)
{
    std::vector<std::string> tags;
    for (const char* tag : properties.strings_of(prop::tag))
        tags.emplace_back(tag);
    return tags;
}

std::string sorted_tag_text(const prop::set& properties)
{
    std::vector<std::string> tags = tag_values(properties);
    // Ignoring case makes the text independent of the order in which a file holds its tags. Tags
    // that differ only in case compare equal, and std::sort leaves their order open.
    std::sort(tags.begin(), tags.end(),
              [](const std::string& a, const std::string& b) { return str::icmp(a.c_str(), b.c_str()) < 0; });
    std::string text;
    // The blank goes before each tag after the first, so the text has none at its end: "key2",
    // "Key1" sort and join to "Key1 key2".
    for (const std::string& tag : tags)
        text += (text.empty() ? "" : " ") + tag;
    return text;
}

namespace {

tag_list interned(const std::vector<std::string>& tags)
{
    tag_list list;
    for (const std::string& tag : tags)
        list.push_back(str::string_pool::instance().intern(tag));
    return list;
}

}  // namespace

void add_tags(prop::metadata_edits& edits, const std::vector<std::string>& tags)
{
    add_tag_props(edits, interned(tags), {});
}

void remove_tags(prop::metadata_edits& edits, const std::vector<std::string>& tags)
{
    // The same call as in add_tags with the two lists exchanged: the second argument holds tags to
    // add, the third tags to remove.
    add_tag_props(edits, {}, interned(tags));
}

prop::metadata_edits full_edits(full_edit_keys keys)
{
    prop::metadata_edits edits;
    prop::set& v = edits.values;
    v.set_string(prop::title, "New title added");
    v.set_string(prop::description, "New description added");
    v.set_string(prop::copyright, "New copyright added");
    v.set_string(prop::comment, "New Comment added");
    v.set_string(prop::artist, "New Artist added");
    v.set_string(prop::genre, "New Genre added");
    v.set_string(prop::album, "New Album added");
    v.set_string(prop::album_artist, "New AlbumArtist added");
    // Set as a number but read back as the text "4 stars"; the pairs below likewise read back as
    // "5/19" and "3/7".
    v.set_int(prop::rating, 4);
    v.set_int(prop::year, 1111);
    v.set_pair(prop::track, 5, 19);
    v.set_pair(prop::disk, 3, 7);
    if (keys == full_edit_keys::all) {
        v.set_string(prop::show, "New Show added");
        v.set_int(prop::episode, 99);
        v.set_int(prop::season, 13);
    }
    // Tags are added to those the file already has instead of replacing them, which is why
    // should_have_full_edits takes the expected tag text from its caller.
    add_tags(edits, {"key1", "key2", "key3"});
    return edits;
}

void should_have_full_edits(const prop::set& properties, full_edit_keys keys, const std::string& tags,
                            const std::string& tags_subject,
                            const std::string& description)
{
    should_have_property("New title added", properties, prop::title);
    should_have_property(description, properties, prop::description);
    should_have_property("New copyright added", properties, prop::copyright);
    should_equal(tags, sorted_tag_text(properties), tags_subject);
    should_have_property("New Comment added", properties, prop::comment);
    should_have_property("New Artist added", properties, prop::artist);
    should_have_property("New Album added", properties, prop::album);
    should_have_property("New AlbumArtist added", properties, prop::album_artist);
    should_have_property("4 stars", properties, prop::rating);
    should_have_property("1111", properties, prop::year);
    should_have_property("5/19", properties, prop::track);
    should_have_property("3/7", properties, prop::disk);
    if (keys == full_edit_keys::all) {
        should_have_property("New Show added", properties, prop::show);
        should_have_property("99", properties, prop::episode);
        should_have_property("13", properties, prop::season);
    }
}

void add_new_york(prop::metadata_edits& edits)
{
    // The place is held in fields of the edits themselves, not in edits.values where full_edits
    // puts its texts, so both can be applied to one object.
    edits.place_id = 123;
    edits.city = str::string_pool::instance().intern("Big Apple");
    edits.state = str::string_pool::instance().intern("New York");
    edits.country = str::string_pool::instance().intern("USA");
    edits.latitude = 40.71427;
    edits.longitude = -74.00597;
}

void should_have_new_york(const prop::set& properties, const std::string& test)
{
    should_equal("Big Apple", properties.text(prop::city, false), prop::city->name, test);
    should_equal("New York", properties.text(prop::state, false), prop::state->name, test);
    should_equal("USA", properties.text(prop::country, false), prop::country->name, test);
}

void write_edits(const file_path& path, const prop::metadata_edits& edits)
{
    const platform::result<prop::xmp_io::write_notice> result =
        prop::update_metadata(path, edits, prop::xmp_io::write_options{});
    if (!result)
        throw self_test_failure("Test - write: " + std::string(path.name().c_str()) + ": " + result.text());
}

void should_equal_media_properties(const prop::set& expected, const prop::set& actual)
{
    // full_edits sets none of these keys, so a reading from before a write can be compared with
    // one from after it.
    for (const prop::key* k : {prop::audio_codec, prop::video_codec, prop::duration, prop::sample_rate,
                               prop::channels, prop::dimensions, prop::created, prop::megapixels})
        should_equal_property(expected, actual, k);
}

}  // namespace te
