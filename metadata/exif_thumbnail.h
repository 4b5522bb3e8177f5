// metadata/exif_thumbnail.h: the embedded thumbnail of an EXIF block, the
// JPEG that IFD1's JPEGInterchangeFormat (offset from the TIFF header) and
// JPEGInterchangeFormatLength entries name, read and replaced. A
// replacement changes only those bytes and entries: the new picture goes
// over the old one when it fits there (the rest zeroed) or when the old one
// ends the block (which grows), else after the block at an even offset
// (the old bytes zeroed, so no picture of the old content stays behind),
// so no other offset into the block moves. Also whether a thumbnail's shape
// agrees with its photo's. Every
// offset is checked before it is read. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace prop::exif {

// Where the thumbnail's bytes lie, from the TIFF header.
struct thumbnail_bytes {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The thumbnail of `tiff` (bytes from the TIFF header, no "Exif" prefix):
// none when there is no IFD1, it names no offset or a length of 0, or the
// bytes do not lie in the block.
[[nodiscard]] std::optional<thumbnail_bytes> find_thumbnail(std::span<const std::uint8_t> tiff);

// `tiff` with its thumbnail's bytes replaced by `jpeg` (not empty), as the
// file comment says. None when the block has no thumbnail (find_thumbnail),
// its entries are not single SHORTs or LONGs that can hold the new values,
// the result would pass `max_size` bytes, or the picture overlaps the
// directories so that the result would not read back as written.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> with_thumbnail(std::span<const std::uint8_t> tiff,
                                                                      std::span<const std::uint8_t> jpeg,
                                                                      std::size_t max_size);

// True when one picture is landscape and the other portrait (a square one
// is neither): a thumbnail so shaped beside its photo was not stored turned
// as the photo's directories say.
[[nodiscard]] bool are_crosswise(std::uint32_t photo_width, std::uint32_t photo_height, std::uint32_t thumbnail_width,
                                 std::uint32_t thumbnail_height);

struct orientations;

// True when a block with `turns` cannot say how its embedded thumbnail's
// stored pixels are turned: IFD1 gives an Orientation other than IFD0's (a
// missing IFD0 entry reads 1), or the thumbnail, stored `thumbnail_width` x
// `thumbnail_height`, and the photo, stored `photo_width` x
// `photo_height`, are crosswise (are_crosswise). Both happen in real
// files: a program turned the photo and updated one directory only, or a
// camera wrote its thumbnail upright beside a photo stored on its side.
[[nodiscard]] bool is_doubtful_thumbnail(const orientations& turns, std::uint32_t photo_width,
                                         std::uint32_t photo_height, std::uint32_t thumbnail_width,
                                         std::uint32_t thumbnail_height);

}  // namespace prop::exif
