// metadata/tiff_header.h: the header of a TIFF structure, the form in which
// EXIF is stored (a TIFF file, or a JPEG APP1 block that begins "Exif" and two
// zero bytes). Offsets inside the structure are relative to the header. Pure
// functions, any thread.
#pragma once

#include "metadata/byte_source.h"

#include <optional>

namespace te {

// The TIFF structure inside `block`: a leading "Exif" and two zero bytes are
// skipped; "II" gives little-endian, anything else big-endian. Returns the
// window from the header to the end of `block` in that byte order, or none
// when the 16-bit number at offset 2 cannot be read or is none of 42 (TIFF)
// and the numbers of the TIFF-like camera raw files: 0x55 (Panasonic RW2),
// "RO" and "RS" (Olympus ORF).
[[nodiscard]] std::optional<byte_window> open_tiff(byte_window block);

// Size in bytes of one element of TIFF type `type` (0 for types outside 1-11).
std::uint32_t tiff_type_size(std::uint16_t type);

}  // namespace te
