// metadata/exif_directories.h: where IFD0 and IFD1 of an EXIF block lie,
// their entries found by tag, and values written into a copy of the block
// in its byte order: the pieces that the Orientation and thumbnail writers
// share. Every offset is checked before it is read. Pure functions, any
// thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace prop::exif {

constexpr std::uint64_t directory_entry_size = 12;

// Where one directory lies: the offset of its entry count and the count.
struct directory_place {
    std::uint64_t at = 0;
    std::uint64_t entries = 0;

    std::uint64_t entry(std::uint64_t i) const { return at + 2 + directory_entry_size * i; }
    std::uint64_t link() const { return entry(entries); }
};

// IFD0 and, when IFD0's link names one that lies in the block, IFD1; each
// only when its whole table and link lie in `tiff`.
struct directory_pair {
    std::optional<directory_place> ifd0;
    std::optional<directory_place> ifd1;
};

[[nodiscard]] directory_pair directories_of(const te::byte_window& tiff);

// The index of the directory's first entry of `tag`, if it has one.
[[nodiscard]] std::optional<std::uint64_t> entry_of(const te::byte_window& tiff, const directory_place& d, std::uint16_t tag);

// The number an entry holds when it is one SHORT or LONG; none otherwise.
[[nodiscard]] std::optional<std::uint32_t> number_in(const te::byte_window& tiff, std::uint64_t entry);

// Writes `width` bytes of `value` at `at` in the block's byte order.
void put(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t width, bool big_endian,
         std::uint32_t value);

// Where an entry that holds one SHORT or LONG keeps its number: the offset
// and the width in bytes (2 or 4).
struct number_field {
    std::uint64_t at = 0;
    std::uint64_t width = 0;
};

// The field of the entry at `entry` that `value` is written into; none when
// the entry is not one SHORT or LONG, or a SHORT cannot hold `value`.
[[nodiscard]] std::optional<number_field> number_field_for(const te::byte_window& tiff, std::uint64_t entry,
                                                           std::uint32_t value);

}  // namespace prop::exif
