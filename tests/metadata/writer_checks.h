// tests/metadata/writer_checks.h: what the tests of the metadata writers
// share: fixture copies in a scratch folder, properties read back through
// the program's own readers, and the outside checks (exiftool -X, ffmpeg).
#pragma once

#include "metadata/metadata_edits.h"
#include "metadata/property_set.h"

#include "support/temp_folder.h"

#include <string>
#include <vector>

namespace writer_checks {

// Copies tests/fixtures/writes/`name` into `dir` and returns the copy's path.
std::string copy_fixture(const test_support::temp_folder& dir, const std::string& name);

// Every property the program's readers find in `path`.
prop::set read_back(const std::string& path);

// exiftool -X -a -n of `path` (the RDF/XML text; tags as Group:Name).
std::string exiftool_xml(const std::string& path);

// exiftool -a -G1 -s -n of `path` as "[Group] Name : value" lines, without
// the file system's group (size, times, permissions), and without the lines
// whose "[Group] Name" is one of `changed`.
std::vector<std::string> exiftool_fields(const std::string& path, const std::vector<std::string>& changed);

// The text between <`tag`> and </`tag`> in exiftool's output, or "(none)".
std::string exif_value(const std::string& xml, const std::string& tag);

// What `ffmpeg -v error -i path -f null -` printed; empty for a clean file.
std::string ffmpeg_errors(const std::string& path);

// The value FFmpeg reads for the format tag `tag` of the file at `path`,
// with its line end; empty when it has none.
std::string ffmpeg_tag(const std::string& path, const std::string& tag);

// The decoded frames' digests (ffmpeg -f framemd5), to show that a write
// kept every chunk where its table says.
std::string frame_digests(const std::string& path);

// Edits built from a few values.
prop::metadata_edits edits_with_title(const std::string& title);

// An edit that sets the property `k` to `text`.
prop::metadata_edits setting(const prop::key* k, const std::string& text);

// An edit that removes the property `k`.
prop::metadata_edits removing(const prop::key* k);

}  // namespace writer_checks
