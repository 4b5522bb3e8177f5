// metadata/exif_directories.cpp: IFD0 and IFD1 found, their entries read
// and written.
#include "metadata/exif_directories.h"

#include "metadata/exif_tags.h"

namespace prop::exif {

namespace {

// The directory at `offset` when its whole table and link lie in `tiff`.
std::optional<directory_place> directory_at(const te::byte_window& tiff, std::uint64_t offset)
{
    const auto count = tiff.u16(offset);
    // A link of 0 ends the chain of directories, so it counts as none.
    if (offset == 0 || !count)
        return std::nullopt;
    const directory_place place{offset, *count};
    // Three entries need 2 + 12 * 3 + 4 = 42 bytes. The count is 16-bit, so the sum cannot
    // overflow.
    if (!tiff.contains(offset, 2 + directory_entry_size * place.entries + 4))
        return std::nullopt;
    return place;
}

}  // namespace

directory_pair directories_of(const te::byte_window& tiff)
{
    directory_pair found;
    const auto first = tiff.u32(4);
    found.ifd0 = first ? directory_at(tiff, *first) : std::nullopt;
    if (!found.ifd0)
        return found;
    const auto second = tiff.u32(found.ifd0->link());
    // A link back to IFD0 is dropped, so one table is never returned as both directories.
    if (second && *second != found.ifd0->at)
        found.ifd1 = directory_at(tiff, *second);
    return found;
}

std::optional<std::uint64_t> entry_of(const te::byte_window& tiff, const directory_place& d, std::uint16_t tag)
{
    // This is an index; number_in and number_field_for take the byte offset d.entry(i).
    for (std::uint64_t i = 0; i < d.entries; ++i)
        if (tiff.u16(d.entry(i)) == tag)
            return i;
    return std::nullopt;
}

std::optional<std::uint32_t> number_in(const te::byte_window& tiff, std::uint64_t entry)
{
    const auto type = tiff.u16(entry + 2);
    // With another count, the value field may hold an offset instead of the number.
    if (tiff.u32(entry + 4) != 1u)
        return std::nullopt;
    if (type == te::tiff_type::short_int)
        return tiff.u16(entry + 8);
    if (type == te::tiff_type::long_int)
        return tiff.u32(entry + 8);
    return std::nullopt;
}

void put(std::vector<std::uint8_t>& bytes, std::uint64_t at, std::uint64_t width, bool big_endian,
         std::uint32_t value)
{
    // 0x0112 at width 2 becomes 01 12 big-endian, 12 01 little-endian. Nothing is bounds-checked
    // here: the caller ensures at + width fits, with width at most 4.
    for (std::uint64_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (big_endian ? width - 1 - i : i)));
}

std::optional<number_field> number_field_for(const te::byte_window& tiff, std::uint64_t entry, std::uint32_t value)
{
    // For a SHORT, number_in reads just the first 10 bytes, so the full 12 are checked too.
    if (!number_in(tiff, entry) || !tiff.contains(entry, directory_entry_size))
        return std::nullopt;
    const bool is_short = tiff.u16(entry + 2) == te::tiff_type::short_int;
    // Cut to two bytes, 65536 would be stored as 0.
    if (is_short && value > 0xFFFF)
        return std::nullopt;
    return number_field{entry + 8, is_short ? 2u : 4u};
}

}  // namespace prop::exif
