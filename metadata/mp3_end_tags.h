// metadata/mp3_end_tags.h: the tags at the end of an MP3, an APE tag and an
// ID3v1 block, kept in step with an edit of its ID3v2 frames: readers that
// take them (exiftool shows them all; some players read only them) must
// not show a text the edit replaced or removed. Pure functions, any thread.
#pragma once

#include "metadata/xmp_placement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace prop::xmp_io {

// `mp3` with `changes` (see id3_change) made to the items of the APE tag
// that ends it or stands before its ID3v1 block (by their keys: "Title",
// "Artist", "Album", "Album Artist", "Genre", "Track", "Disc", "Year",
// "Comment"; a new one in the place of the first old one, else last) and
// to the fields of its ID3v1 block (a text it cannot hold as given, longer
// than the field or not ASCII, empties the field; a genre it does not name
// is none). A file without them as it is. None when an APE tag does not
// walk. Only tags that start at `after` (past the ID3v2 tags) or later
// count.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> mp3_end_tags_with(std::vector<std::uint8_t> mp3,
                                                                         std::size_t after,
                                                                         const std::vector<id3_change>& changes);

// Empty when the APE items and ID3v1 fields of `mp3` that `changes` name
// hold the asked text or none; else which does not ("the APE item Title").
// Only tags at `after` or later count.
std::string mp3_end_tags_differ(std::span<const std::uint8_t> mp3, std::size_t after,
                                const std::vector<id3_change>& changes);

}  // namespace prop::xmp_io
