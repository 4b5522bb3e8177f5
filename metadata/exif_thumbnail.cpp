// metadata/exif_thumbnail.cpp: the embedded thumbnail of an EXIF block
// found and replaced.
#include "metadata/exif_thumbnail.h"

#include "metadata/byte_source.h"
#include "metadata/exif_directories.h"
#include "metadata/exif_orientation.h"
#include "metadata/exif_tags.h"
#include "metadata/tiff_header.h"

#include <algorithm>

namespace prop::exif {

namespace {

// The thumbnail's two entries (offsets of their 12 bytes) and where its
// bytes lie.
struct thumbnail_entries {
    // The entries' places are kept beside the thumbnail's so that with_thumbnail can rewrite the
    // very fields that were read.
    std::uint64_t offset_entry = 0;
    std::uint64_t length_entry = 0;
    thumbnail_bytes bytes;
};

// The thumbnail's entries in IFD1 of `tiff` and the bytes they name; none
// without IFD1, without either entry, or when they hold no single SHORT or
// LONG, a 0, or bytes outside the block.
std::optional<thumbnail_entries> thumbnail_entries_of(const te::byte_window& tiff)
{
    const directory_pair d = directories_of(tiff);
    if (!d.ifd1)
        return std::nullopt;
    const auto offset_index = entry_of(tiff, *d.ifd1, te::exif_tag::thumbnail_offset);
    const auto length_index = entry_of(tiff, *d.ifd1, te::exif_tag::thumbnail_length);
    // Both entries are needed: an offset without a length, or the reverse, does not delimit a
    // picture.
    if (!offset_index || !length_index)
        return std::nullopt;
    thumbnail_entries found;
    found.offset_entry = d.ifd1->entry(*offset_index);
    found.length_entry = d.ifd1->entry(*length_index);
    const auto offset = number_in(tiff, found.offset_entry);
    const auto length = number_in(tiff, found.length_entry);
    // The bounds check comes last because it needs both numbers. After it, callers may index the
    // block with this range.
    if (!offset || !length || *offset == 0 || *length == 0 || !tiff.contains(*offset, *length))
        return std::nullopt;
    found.bytes = {*offset, *length};
    return found;
}

}  // namespace

std::optional<thumbnail_bytes> find_thumbnail(std::span<const std::uint8_t> tiff_bytes)
{
    const te::memory_source source(tiff_bytes);
    const auto tiff = te::open_tiff(te::whole(source));
    // The offset returned counts from the TIFF header, so it is an index into `tiff_bytes` only
    // when the header is at byte 0.
    if (!tiff || tiff->base != 0)
        return std::nullopt;
    const auto found = thumbnail_entries_of(*tiff);
    if (!found)
        return std::nullopt;
    return found->bytes;
}

std::optional<std::vector<std::uint8_t>> with_thumbnail(std::span<const std::uint8_t> tiff_bytes,
                                                        std::span<const std::uint8_t> jpeg, std::size_t max_size)
{
    const te::memory_source source(tiff_bytes);
    const auto tiff = te::open_tiff(te::whole(source));
    if (jpeg.empty() || !tiff || tiff->base != 0)
        return std::nullopt;
    const auto found = thumbnail_entries_of(*tiff);
    if (!found)
        return std::nullopt;
    // All changes go into a copy, so a refusal at a later step leaves the caller's bytes
    // untouched.
    std::vector<std::uint8_t> bytes(tiff_bytes.begin(), tiff_bytes.end());
    const auto old_at = static_cast<std::ptrdiff_t>(found->bytes.offset);
    // Clears the old picture, so nothing of it remains behind a shorter new one or in a place that
    // is given up.
    std::fill_n(bytes.begin() + old_at, found->bytes.size, 0);
    std::uint64_t at = found->bytes.offset;
    // A thumbnail that ends the block can grow where it is, since nothing behind it would be
    // overwritten. At offset 1000 with 500 bytes in a block of 1500, a new picture of 800 bytes
    // extends the block to 1800.
    const bool last = found->bytes.offset + found->bytes.size == bytes.size();
    if (jpeg.size() > found->bytes.size && last) {
        if (at + jpeg.size() > max_size)
            return std::nullopt;
        bytes.resize(at + jpeg.size(), 0);
    } else if (jpeg.size() > found->bytes.size) {
        // Other data follows the old picture, so a larger one goes to the end of the block at an
        // even offset. For a block of 2001 bytes and a picture of 800, it starts at 2002 and the
        // block becomes 2802 bytes long. A picture that fits the old space takes neither branch
        // and keeps the old offset and block size.
        at = (bytes.size() + 1) & ~std::uint64_t{1};
        if (at + jpeg.size() > max_size)
            return std::nullopt;
        bytes.resize(at + jpeg.size(), 0);
    }
    // The fields are looked up in the original block, which the clearing and resizing above did
    // not touch. Without a field for both numbers the change is refused, as a new length with an
    // old offset would name the wrong bytes.
    const auto length_field = number_field_for(*tiff, found->length_entry, static_cast<std::uint32_t>(jpeg.size()));
    const auto offset_field = number_field_for(*tiff, found->offset_entry, static_cast<std::uint32_t>(at));
    if (!length_field || !offset_field)
        return std::nullopt;
    std::copy(jpeg.begin(), jpeg.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    put(bytes, length_field->at, length_field->width, tiff->big_endian, static_cast<std::uint32_t>(jpeg.size()));
    put(bytes, offset_field->at, offset_field->width, tiff->big_endian, static_cast<std::uint32_t>(at));
    // A crafted block whose picture overlaps its own directories reads
    // otherwise once written: refused.
    const auto written = find_thumbnail(bytes);
    // Reading the result back proves that the entries still lead to the new place and size. The
    // byte comparison also catches a length or offset field that lies inside the picture and was
    // written over it.
    if (!written || written->offset != at || written->size != jpeg.size()
        || !std::equal(jpeg.begin(), jpeg.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
        return std::nullopt;
    return bytes;
}

bool are_crosswise(std::uint32_t photo_width, std::uint32_t photo_height, std::uint32_t thumbnail_width,
                   std::uint32_t thumbnail_height)
{
    // -1 for a landscape picture, 1 for a portrait one, 0 for a square one.
    const auto shape_of = [](std::uint32_t width, std::uint32_t height) {
        return width > height ? -1 : width < height ? 1 : 0;
    };
    const int photo = shape_of(photo_width, photo_height);
    const int thumbnail = shape_of(thumbnail_width, thumbnail_height);
    // A square picture has no direction and so contradicts nothing. A photo of 4000 x 3000 is
    // crosswise to a thumbnail of 120 x 160, but not to one of 160 x 160.
    return photo != 0 && thumbnail != 0 && photo != thumbnail;
}

bool is_doubtful_thumbnail(const orientations& turns, std::uint32_t photo_width, std::uint32_t photo_height,
                           std::uint32_t thumbnail_width, std::uint32_t thumbnail_height)
{
    // A photo without an Orientation counts as upright (1), so a thumbnail that says 1 agrees with
    // it.
    const int photo = turns.photo != 0 ? turns.photo : 1;
    // A thumbnail turn that differs from the photo's is enough for doubt, whatever the shapes:
    // photo 6 with thumbnail 1 is doubtful. A thumbnail without its own turn is judged by shape
    // alone.
    if (turns.thumbnail != 0 && turns.thumbnail != photo)
        return true;
    return are_crosswise(photo_width, photo_height, thumbnail_width, thumbnail_height);
}

}  // namespace prop::exif
