// metadata/exif_reader.h: EXIF metadata into properties. The walk of
// exif_visitor.h hands every entry to three visitors: the main directories
// give camera, exposure, dates, texts and rating; the GPS directory gives the
// position (applied after the walk, also when it ends by an exception); a
// Canon maker note gives the lens. A later entry replaces an earlier value of
// the same key, except for Created: the last valid DateTimeDigitized wins,
// else the first valid DateTimeOriginal, else the first valid DateTime. Never
// fails on malformed bytes; the visitor state lives on the caller's stack,
// so any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <span>

namespace prop {
class set;
}

namespace prop::exif {

// Applies the properties of the EXIF block `block` (optionally preceded by
// "Exif" and two zero bytes) to `set`. An empty block does nothing.
void parse(te::byte_window block, prop::set& set);

// The same over bytes in memory.
void parse(std::span<const std::uint8_t> bytes, prop::set& set);

}  // namespace prop::exif
