// metadata/mp4_items.h: the iTunes-style item list (moov/udta/meta/ilst)
// of an MP4 file as bytes, edited by metadata edits. Items of the types the
// program writes are rewritten in place, others kept as they are, and
// missing ones appended in the order of their types' 32-bit values. Each
// item written is a box of its type holding one "data" box: data type, a
// zero locale and the value. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace prop {
struct metadata_edits;
}

namespace prop::mp4 {

// The new "ilst" box (header included) for the present one `present` (a
// whole "ilst" box, or empty when the file has none) after `edits`:
//  - Title, Comment, Description, Copyright, Artist, AlbumArtist, Album and
//    Show are UTF-8 texts (data type 1); Tag is the merged tag list joined
//    by ", " ("keyw"); Rating is the text of rating x 20 within 0..100
//    ("rate"); Year its decimal text ("\xA9day"); Track and Disk are 0,
//    number, count, 0 as big-endian 16-bit values (data type 0); Season and
//    Episode 32-bit big-endian integers (data type 21);
//  - a key only removed drops the item of a text or a year (and keywords
//    of which none are left), which readers would show as an empty one,
//    and writes its zero ("0", 0, the pair 0/0) into a rating, track,
//    disc, season or episode item that is there; it adds none.
// Nullopt when an item of the present list is shorter than 16 bytes or runs
// past the list (nothing must be written then).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> build_item_list(std::span<const std::uint8_t> present,
                                                         const metadata_edits& edits);

// Appends a "free" box of `total` bytes (8 or more): its size, "free", and
// 0x01 bytes.
void append_free_box(std::vector<std::uint8_t>& out, std::uint64_t total);

// True when `type` is the type of a text or year item ("\xA9nam", "\xA9ART",
// "\xA9day", "cprt" ...) whose property `edits` set or remove: the user
// data of a QuickTime movie may hold such a text of its own beside the
// item list, which readers show.
[[nodiscard]] bool edits_text_item(std::uint32_t type, const metadata_edits& edits);

// Stores `value` big-endian at `at` (4 or 8 bytes).
void store_be32(std::uint8_t* at, std::uint32_t value);
void store_be64(std::uint8_t* at, std::uint64_t value);

}  // namespace prop::mp4
