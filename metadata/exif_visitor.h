// metadata/exif_visitor.h: the walk over an EXIF block (a TIFF structure)
// that hands every directory entry to a visitor, and the two patches that
// rewrite entries of a writable block in place.
//
// The walk follows IFD0, IFD1, the Exif, Interoperability and GPS
// directories and a Canon maker note, in file order and depth first, with
// these guarantees for any input bytes:
//  1. every offset and length is checked (64-bit) against the block before
//     it is read, and every read may fail (a file that shrinks meanwhile);
//     what fails is skipped and the walk goes on;
//  2. directories are read by one te::tiff_walk: a directory whose entry
//     table overlaps one read before is refused, and at most 32 directories
//     and 8192 entries are read, so looping or interleaved directories end;
//  3. entries with a type of 12 or more, a count of 0, or value bytes that
//     do not lie in the block are not reported;
//  4. the texts of one walk decode at most max_walk_text_bytes in all
//     (get_text gives the empty text beyond), so a crafted block costs
//     milliseconds however its entries point.
// The walk keeps its state on the caller's stack; any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prop::exif {

// One directory entry as the walk reports it; valid only during the call.
struct exif_dir_entry {
    // Which directory the entry came from. IFD1 describes only the
    // embedded thumbnail, so its entries (an Orientation above all) never
    // stand for the photo's own.
    enum kinds { main_kind = 0, gps_kind = 1, canon_kind = 2, thumbnail_kind = 3 };

    // IFD0, Exif and Interoperability: 0; GPS: 1; Canon maker note: 2; IFD1
    // and what it points to: 3.
    int kind = main_kind;
    te::byte_window block;  // from the TIFF header to the end of the block, in its byte order
    std::uint64_t offset = 0;  // of the entry's 12 bytes, from the TIFF header
    std::uint16_t tag = 0;
    std::uint16_t type = 0;  // TIFF type
    std::uint32_t count = 0;
    // The text bytes the walk may still decode; shared by its entries.
    std::uint64_t* text_budget = nullptr;

    // Byte count of the value: count × the type's element size.
    std::uint64_t value_size() const;

    // Offset of the value bytes: the entry's last 4 bytes when the value
    // fits in them, else the offset stored there.
    std::uint64_t value_offset() const;

    // True when the value bytes lie wholly in the block.
    bool value_fits() const;

    // The value bytes, at most `limit` of them from the start; none when
    // they do not lie in the block.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> data(std::uint64_t limit) const;

    // The index-th 16-bit element as a signed number; 0 when it lies past
    // the value or the block.
    std::int16_t get_short(std::uint32_t index) const;

    // The first 16 bits of the value field in the block's byte order,
    // whatever the type; 0 when unreadable.
    std::uint16_t first_u16() const;

    // The 32-bit number in the entry's value field (an offset for pointer
    // entries); 0 when unreadable.
    std::uint32_t value_u32() const;

    // The index-th (numerator, denominator) pair; (0, 0) past the value's
    // count or past the block.
    std::pair<std::uint32_t, std::uint32_t> get_rational(std::uint32_t index) const;

    // Like data(limit), but charged to the walk's text budget: none when
    // the budget is spent; a value longer than what is left is cut.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> text_data(std::uint64_t limit) const;

    // The value as UTF-8 text, trimmed of ASCII white space and NULs (see
    // exif_visitor.cpp for the encodings read). Types other than ASCII,
    // UNDEFINED and, for the XP tags, BYTE give "?"; a value that does not
    // lie in the block, or that the text budget no longer covers, gives the
    // empty text.
    std::string get_text() const;
};

// The text bytes one walk decodes at most: far above the texts of a real
// file (a few KiB), low enough that decoding them costs about a millisecond.
constexpr std::uint64_t max_walk_text_bytes = 256 * 1024;

using visitor = std::function<void(exif_dir_entry&)>;

// Walks the EXIF block `block` (optionally preceded by "Exif" and two zero
// bytes) and calls `visit` for every reported entry. Nothing happens for a
// block of 16 bytes or less or without a TIFF header. Exceptions thrown by
// `visit` propagate.
void visit(te::byte_window block, const visitor& visit);

// The same over bytes in memory.
void visit(std::span<const std::uint8_t> bytes, const visitor& visit);

// Writes `rating` (0-5) into the value of every Rating (0x4746) entry and
// rating × 20 into every RatingPercent (0x4749) entry of the main and
// thumbnail directories, each by its own type (SHORT 16-bit, LONG 32-bit)
// in the block's byte order; other entries and bytes are not touched.
// Returns the number of values written (0 for a block without these tags).
int patch_rating(std::span<std::uint8_t> bytes, int rating);

// A position for patch_gps: whole degrees, minutes and seconds of each
// coordinate and its hemisphere.
struct gps_position {
    std::uint32_t latitude[3] = {};
    bool south = false;
    std::uint32_t longitude[3] = {};
    bool west = false;
};

// Writes `position` into the GPS directory's entries that hold a position:
// GPSLatitudeRef and GPSLongitudeRef (ASCII, 'N' or 'S', 'E' or 'W') and
// GPSLatitude and GPSLongitude (three RATIONALs, each n/1), in place, in
// the block's byte order; entries of another type or count and every other
// byte are not touched. Returns the number of entries written (0 for a
// block without a GPS position).
int patch_gps(std::span<std::uint8_t> bytes, const gps_position& position);

// Writes `text`, a date in the EXIF form "YYYY:MM:DD HH:MM:SS" (19
// characters), into every DateTime (306), DateTimeOriginal (36867) and
// DateTimeDigitized (36868) entry of the main and thumbnail directories
// that is ASCII with room for it (a count of 20 or more), in place; the
// rest of each value becomes NULs. Other entries and bytes are not touched. Returns the
// number of entries written (0 for a block without them, or a `text` of
// another length).
int patch_dates(std::span<std::uint8_t> bytes, std::string_view text);

// Writes 1 (normal) into Orientation (274), `width` into PixelXDimension
// (40962) and `height` into PixelYDimension (40963) of the main
// directories, each by its own type in the block's byte order; the
// thumbnail's own Orientation (IFD1) is left as it is. Returns the number
// of values written.
int patch_orientation_and_size(std::span<std::uint8_t> bytes, std::uint32_t width, std::uint32_t height);

// Writes `orientation` (1..8) into every Orientation (274) entry of the
// main directories (not IFD1's, which is the thumbnail's), by its own type
// in the block's byte order. Returns the number of values written (0 for a
// block without one).
int patch_orientation(std::span<std::uint8_t> bytes, int orientation);

// Unlinks the thumbnail directory (IFD1) from IFD0 and overwrites with
// zeros the thumbnail bytes it names (JPEGInterchangeFormat and its
// length), so that no picture of the old content stays behind. Offsets
// outside the block are left alone. Returns true when IFD1 was unlinked.
bool drop_thumbnail(std::span<std::uint8_t> bytes);

}  // namespace prop::exif
