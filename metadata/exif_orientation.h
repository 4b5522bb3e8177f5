// metadata/exif_orientation.h: the Orientation entries of an EXIF block,
// read and written. IFD0's Orientation says how the photo's stored pixels
// are turned to be seen; IFD1's, where IFD1 has one, says the same of the
// embedded thumbnail alone (without one the thumbnail is turned as the
// photo). A write changes only the entry it names: an entry that is there
// takes the new value in place; a directory without one is copied after
// the block with the entry added in tag order and its link pointed at the
// copy, the old table left as unused bytes, so no offset into the block
// moves and every other byte stays as it was. Every offset is checked
// before it is read. Pure functions, any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace prop::exif {

// The Orientation values a block holds: 0 where the directory has no
// entry (or the block no IFD1).
struct orientations {
    int photo = 0;       // IFD0
    int thumbnail = 0;   // IFD1
    bool has_thumbnail_directory = false;

    // The thumbnail's turn: its own where it has one, else the photo's
    // (1 when neither says).
    int thumbnail_or_photo() const;
};

// The Orientation entries of `block` (a TIFF structure, optionally preceded
// by "Exif" and two zero bytes). Values outside 1..8 read as 0.
orientations read_orientations(te::byte_window block);
orientations read_orientations(std::span<const std::uint8_t> block);

// Which directory a write names.
enum class orientation_of { photo, thumbnail };

// `tiff` (bytes from the TIFF header, no "Exif" prefix) with Orientation
// `value` (1..8) in IFD0 or IFD1, as the file comment says; the same bytes
// when the entry holds `value` already. None when the directory's table
// does not lie in the bytes, when its Orientation entry is neither SHORT
// nor LONG, when there is no IFD1 for a thumbnail write, or when the
// result would pass `max_size` bytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> with_orientation(std::span<const std::uint8_t> tiff,
                                                                        orientation_of which, int value,
                                                                        std::size_t max_size);

}  // namespace prop::exif
