// metadata/xmp_writer.h: writes metadata edits into XMP: inside photos whose
// type carries XMP (through Exempi), into ".xmp" sidecars beside every other
// file, and into packets held in memory (the MP4 writer's XMP box).
//
// Files are never changed in place. An embedded write copies the file to a
// private file beside it, puts the edited packet into that copy (itself,
// every other byte kept, for JPEG, PNG, TIFF, DNG, GIF, Photoshop, MP3 and
// AVI files; through Exempi's handlers for ASF, Windows Media and Flash
// video), checks that the copy reads back, patches the EXIF rating there,
// flushes it and renames it over the file, which keeps its permission
// bits, owner and extended attributes; a sidecar is serialised and
// written whole. An MP3 whose ID3 tag is of version 2.2 gets a sidecar.
// All our writes go through a write_fs_i, so any failure leaves the file
// or sidecar exactly as it was.
//
// Properties written (Dublin Core rights, title, description, subject; XMP
// Rating and CreateDate; Dynamic Media texts; EXIF GPS; Photoshop City,
// State, Country; Microsoft Photo Rating 0..99). Dates are written in UTC as
// YYYY-MM-DDThh:mm:ss; coordinates only when both are set. Exempi is set up
// once (thread-safe); after that any thread, one call per file.
#pragma once

#include "foundation/date.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <array>
#include <string>
#include <vector>

namespace prop {
struct metadata_edits;
}
namespace te {
class file_path;
}

namespace prop::xmp_io {

// What the settings decide about a write.
struct write_options {
    // "OverwriteGpsCoordinates": a place may replace coordinates the file
    // already holds (both GPSLatitude and GPSLongitude).
    bool overwrite_gps = false;
};

// What a write that went through tells: a write that stored an edit other
// than as given (a text repaired) says so in `notice`; empty otherwise.
struct write_notice {
    std::string notice;
};

// A write gives its notice, or fails with an errno value and a text for the
// log that names file and cause. When a system call failed, the errno value
// is its own and the text ends with ": " and the system's message.

// What the user reads of the failed write `failed`: the system's message
// when a system call failed ("Read-only file system"), else the whole text.
std::string reason_of(const platform::result<write_notice>& failed);

// Loads Exempi (metadata/exempi_library.h), initialises it and registers
// the Microsoft Photo namespace under the prefix "MicrosoftPhoto"; later
// calls return the first result. False when the library is missing or the
// toolkit cannot start (nothing can be written then). Every use of the
// toolkit calls it first, so a run that writes no XMP never loads Exempi.
bool initialise();

// Ends Exempi when initialise started it; otherwise, and on later calls,
// does nothing (it never loads the library). Call once, at exit, after
// every thread that used the toolkit has ended.
void terminate();

// Writes `edits` into the XMP of `path`: inside the file when its type
// embeds XMP, else into the sidecar of the same folder and name with the
// extension ".xmp" (a missing or empty sidecar starts empty; one that
// cannot be read or parsed is left alone and the write fails). A JPEG also
// gets its EXIF Rating and RatingPercent entries set when the edit sets or
// removes the rating. The edits pass te::check_edits first (texts that are
// not UTF-8 are written repaired, named in the result's notice). Fails,
// with the file or sidecar unchanged, when check_edits refuses the edits,
// the file or sidecar is read-only, it cannot be read, its blocks do not
// walk cleanly, it has no room for the packet (a JPEG's packet past one
// segment), the written copy does not read back, or any write, flush or
// rename fails.
[[nodiscard]] platform::result<write_notice> update(const te::file_path& path, const metadata_edits& edits,
                                                   const write_options& options,
                                                   platform::write_fs_i& fs = platform::system_write_fs());

// The packet `packet` (empty: a new packet) with `edits` applied,
// serialised with its packet wrapper: exactly `exact_size` bytes long when
// that is not 0 and the result fits (its padding grows or shrinks), else
// with the default padding. Fails when the toolkit cannot start or the
// packet cannot be parsed or serialised.
platform::result<std::string> update(const std::string& packet, const metadata_edits& edits,
                                     const write_options& options, std::size_t exact_size = 0);

// Puts the XMP of `from` (its sidecar when it has one, else its embedded
// packet) into the file `to`, the way update() writes embedded XMP, less
// the properties of the source's pixels (tiff:Orientation, ImageWidth,
// ImageLength, exif:PixelXDimension, PixelYDimension), which the toolkit
// would otherwise write back into `to`'s EXIF. When `to` is a JPEG with
// EXIF of its own, the exif: and tiff: properties are those of the source's
// packet alone, not the toolkit's rounded copies of the EXIF. Fails
// when `from` has no readable XMP or `to` cannot take it.
[[nodiscard]] platform::result<write_notice> copy_over_xmp(const te::file_path& from, const te::file_path& to,
                                                          platform::write_fs_i& fs = platform::system_write_fs());

// Writes `edits` into the ".xmp" sidecar file `sidecar` (a missing or
// empty one starts empty), as update() writes a sidecar: checked first,
// serialised and written whole. Fails, with the sidecar unchanged, when the
// edits are refused or the sidecar is read-only, cannot be read or parsed,
// or cannot be written.
[[nodiscard]] platform::result<write_notice> update_sidecar(const te::file_path& sidecar, const metadata_edits& edits,
                                                           const write_options& options,
                                                           platform::write_fs_i& fs = platform::system_write_fs());

// The ".xmp" sidecars that exist beside `path`, as readers pair them: its
// extension replaced ("IMG_1.xmp") or ".xmp" after its whole name
// ("IMG_1.JPG.xmp"), the extension in lower or upper case.
std::vector<te::file_path> sidecars_beside(const te::file_path& path);

// The sidecar path of `path`: its extension replaced by ".xmp".
te::file_path sidecar_of(const te::file_path& path);

// "YYYY-MM-DDThh:mm:ss" of `date` in UTC; empty for a date outside the
// calendar.
std::string date_text(te::date_t date);

// Degrees, minutes and seconds of |degrees|, rounded to whole seconds (a
// NaN gives zeros).
std::array<unsigned long, 3> to_dms(double degrees);

}  // namespace prop::xmp_io
