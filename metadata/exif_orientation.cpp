// metadata/exif_orientation.cpp: reading and writing the Orientation
// entries of IFD0 and IFD1.
#include "metadata/exif_orientation.h"

#include "metadata/exif_directories.h"
#include "metadata/exif_tags.h"
#include "metadata/tiff_header.h"

#include <algorithm>

namespace prop::exif {

namespace {

using te::exif_tag;
using te::tiff_type;

// The index of the directory's Orientation entry, if it has one.
std::optional<std::uint64_t> orientation_entry(const te::byte_window& tiff, const directory_place& d)
{
    return entry_of(tiff, d, exif_tag::orientation);
}

// The Orientation the directory holds: 0 without one or outside 1..8.
int orientation_in(const te::byte_window& tiff, const std::optional<directory_place>& d)
{
    // A missing directory and a directory without the entry give the same 0, so a caller that must
    // tell them apart has to look at the directory itself.
    if (!d)
        return 0;
    const auto i = orientation_entry(tiff, *d);
    if (!i)
        return 0;
    // An entry holds its tag at byte 0, its type at 2, its count at 4 and its value at 8. A SHORT
    // fills just the first two bytes of the value field, so it must be read at its own width: a
    // big-endian 6 read as a LONG would come out as 393216.
    const std::uint64_t entry = d->entry(*i);
    const auto type = tiff.u16(entry + 2);
    std::optional<std::uint32_t> value;
    if (type == tiff_type::short_int)
        value = tiff.u16(entry + 8);
    else if (type == tiff_type::long_int)
        value = tiff.u32(entry + 8);
    return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 0;
}

// `bytes` with a copy of directory `d` appended at an even offset, a SHORT
// Orientation entry of `value` added among its entries in tag order, and
// the link at `link_at` pointed at the copy.
std::vector<std::uint8_t> with_added_entry(std::vector<std::uint8_t> bytes, bool big_endian,
                                           const directory_place& d, std::uint64_t link_at, int value)
{
    // The window reads the block before it grows. Its last use is in the loop below, ahead of the
    // resize, which may move the vector's storage.
    const te::memory_source source(bytes);
    te::byte_window tiff = te::whole(source);
    tiff.big_endian = big_endian;
    // A table is a two-byte entry count, the entries and a four-byte link to the next directory.
    // Zero filling also clears the two value bytes that a SHORT leaves unused.
    std::vector<std::uint8_t> table(2 + directory_entry_size * (d.entries + 1) + 4, 0);
    put(table, 0, 2, big_endian, static_cast<std::uint32_t>(d.entries + 1));
    std::uint64_t to = 2;
    bool added = false;
    const auto add_orientation = [&] {
        put(table, to, 2, big_endian, exif_tag::orientation);
        put(table, to + 2, 2, big_endian, tiff_type::short_int);
        put(table, to + 4, 4, big_endian, 1);
        put(table, to + 8, 2, big_endian, static_cast<std::uint32_t>(value));
        to += directory_entry_size;
        added = true;
    };
    for (std::uint64_t i = 0; i < d.entries; ++i) {
        // Tags must ascend, so the new entry goes in before the first larger tag: among 271, 272
        // and 282, Orientation (274) lands ahead of 282. A tag that cannot be read counts as 0 and
        // does not trigger the insertion.
        if (!added && tiff.u16(d.entry(i)).value_or(0) > exif_tag::orientation)
            add_orientation();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(d.entry(i)), directory_entry_size,
                    table.begin() + static_cast<std::ptrdiff_t>(to));
        to += directory_entry_size;
    }
    // Reached when no tag is larger than Orientation, or when the directory is empty.
    if (!added)
        add_orientation();
    // The copy keeps the old link to the next directory. Without it, a copied IFD0 would lose IFD1
    // and the thumbnail with it.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(d.link()), 4, table.end() - 4);
    // Rounds the size up to even, so 101 becomes 102 and 100 stays.
    bytes.resize((bytes.size() + 1) & ~std::size_t{1}, 0);
    const auto copy_at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), table.begin(), table.end());
    put(bytes, link_at, 4, big_endian, copy_at);
    return bytes;
}

}  // namespace

int orientations::thumbnail_or_photo() const
{
    return thumbnail != 0 ? thumbnail : photo != 0 ? photo : 1;
}

orientations read_orientations(te::byte_window block)
{
    orientations found;
    const auto tiff = te::open_tiff(block);
    if (!tiff)
        return found;
    const directory_pair d = directories_of(*tiff);
    found.photo = orientation_in(*tiff, d.ifd0);
    found.thumbnail = orientation_in(*tiff, d.ifd1);
    // Set from the directory's presence alone, so it is true for an IFD1 that has no usable
    // Orientation.
    found.has_thumbnail_directory = d.ifd1.has_value();
    return found;
}

orientations read_orientations(std::span<const std::uint8_t> block)
{
    const te::memory_source source(block);
    return read_orientations(te::whole(source));
}

std::optional<std::vector<std::uint8_t>> with_orientation(std::span<const std::uint8_t> tiff_bytes,
                                                          orientation_of which, int value, std::size_t max_size)
{
    const te::memory_source source(tiff_bytes);
    const auto tiff = te::open_tiff(te::whole(source));
    // Offsets read from the block index the byte vector directly below, which holds only when the
    // TIFF header starts at byte 0.
    if (!tiff || tiff->base != 0 || value < 1 || value > 8)
        return std::nullopt;
    const directory_pair d = directories_of(*tiff);
    const auto& target = which == orientation_of::photo ? d.ifd0 : d.ifd1;
    if (!target)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(tiff_bytes.begin(), tiff_bytes.end());
    if (const auto i = orientation_entry(*tiff, *target)) {
        const std::uint64_t entry = target->entry(*i);
        const auto type = tiff->u16(entry + 2);
        if (type != tiff_type::short_int && type != tiff_type::long_int)
            return std::nullopt;
        // The write keeps the entry's type, so its width follows that type and the count stays as
        // it is.
        put(bytes, entry + 8, type == tiff_type::short_int ? 2 : 4, tiff->big_endian, static_cast<std::uint32_t>(value));
        return bytes;
    }
    if (target->entries >= 0xFFFF)
        return std::nullopt;  // no room in the entry count
    // The link to IFD0 is the offset at byte 4 of the TIFF header; the one to IFD1 follows IFD0's
    // entries.
    const std::uint64_t link_at = which == orientation_of::photo ? 4 : d.ifd0->link();
    // The size with_added_entry will produce, worked out before it copies anything. A 101-byte
    // block whose directory has 3 entries gives 102 + 2 + 4 * 12 + 4 = 156.
    const std::uint64_t grown =
        ((bytes.size() + 1) & ~std::size_t{1}) + 2 + directory_entry_size * (target->entries + 1) + 4;
    if (grown > max_size)
        return std::nullopt;
    return with_added_entry(std::move(bytes), tiff->big_endian, *target, link_at, value);
}

}  // namespace prop::exif
