// self_test/edit_samples.h: what the metadata writing self-tests write and
// read back: scratch copies of samples, the full set of edits with the
// texts they must read back as, the New York place, and tag lists written
// as one text. Any thread.
#pragma once

#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/property_set.h"
#include "metadata/xmp_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace te {

// A scratch copy of the sample `name` with the sample's extension, made
// through the write interface's copy. Throws the failure text when the
// copy fails.
file_path copy_sample_to_scratch(std::string_view name);

// The Tag values of `properties` sorted ignoring case and joined by
// blanks ("key1 key2 key3").
std::string sorted_tag_text(const prop::set& properties);
// The Tag values of `properties` in their order.
std::vector<std::string> tag_values(const prop::set& properties);

// Which keys of the full edits a test writes: MP3 files take no show,
// episode or season.
enum class full_edit_keys { all, music };

// Every key the writers take, with the values the tests expect back:
// Title "New title added" and so on, Tag key1 key2 key3, Rating 4, Year
// 1111, Track 5 of 19, Disk 3 of 7, Episode 99, Season 13.
prop::metadata_edits full_edits(full_edit_keys keys = full_edit_keys::all);
// The full edits read back from `properties`: each text as written, Rating
// "4 stars", Year "1111", Track "5/19", Disk "3/7", Episode "99", Season
// "13" (the genre is written but not compared), and sorted_tag_text
// `tags` (the file's own tags with key1 key2 key3) under `tags_subject`;
// the description is `description` where the edits changed it.
void should_have_full_edits(const prop::set& properties, full_edit_keys keys, const std::string& tags,
                            const std::string& tags_subject,
                            const std::string& description = "New description added");

// Sets the New York place on `edits`: City "Big Apple", State "New York",
// Country "USA" at 40.71427, -74.00597.
void add_new_york(prop::metadata_edits& edits);
// City, State and Country of the New York place, failing under `test`.
void should_have_new_york(const prop::set& properties, const std::string& test);

// The written edits: through prop::update_metadata with the settings'
// defaults ("OverwriteGpsCoordinates" off). A failed write throws its
// reason, so a test says why instead of failing a comparison later.
void write_edits(const file_path& path, const prop::metadata_edits& edits);

// Adds each of `tags` as a Tag value to add (values) or remove (removed).
void add_tags(prop::metadata_edits& edits, const std::vector<std::string>& tags);
void remove_tags(prop::metadata_edits& edits, const std::vector<std::string>& tags);

// The media facts of two readings compare alike: AudioCodec, VideoCodec,
// Duration, SampleRate, Channels, Dimensions, Created and Megapixels.
void should_equal_media_properties(const prop::set& expected, const prop::set& actual);

}  // namespace te
