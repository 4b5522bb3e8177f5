// media/raw_reader.h: camera raw files read with LibRaw from bytes in
// memory or from a byte source: their properties, for scans. The thumbnail
// and the picture of a raw file are codecs::raw_thumbnail and
// codecs::load_raw. Each call makes and frees its own LibRaw processor, so
// any thread, any number at once.
#pragma once

#include "media/const_buffer.h"
#include "platform/result.h"

namespace prop {
class set;
}
namespace te {
class byte_source_i;
}

namespace pix::raw {

// Opens `bytes` with LibRaw (no pixels are decoded) and writes Dimensions
// (the full sensor picture, as stored), orientation (when the camera was
// turned), Created, Megapixels, Format (the colour pattern, such as
// "RGBG"), CameraManufacturer, Camera, ISO, Exposure, FNumber, FocalLength,
// Comment and Artist (texts trimmed), each only when LibRaw has a value
// for it (an empty text or a zero leaves what `set` holds). Fails, with
// `set` unchanged, when LibRaw cannot open the bytes.
platform::result<void> read_properties(const_buffer bytes, prop::set& set);
// The same read from `source`, only where LibRaw seeks (its directories,
// never the sensor data): the first 64 KB and blocks of 16 KB elsewhere;
// fails when the source refuses the first 64 KB. A block the source refuses
// later reads as nothing, as the end of a file cut short does.
platform::result<void> read_properties(const te::byte_source_i& source, prop::set& set);

// The EXIF orientation (2..8) of LibRaw's flip code (the inverse of the
// mapping LibRaw reads): 1 -> 2, 2 -> 4, 3 -> 3, 4 -> 5, 5 -> 8, 6 -> 6,
// 7 -> 7; 0 for flip 0 (as stored) and for codes outside 0..7.
int orientation_of_flip(int flip);

}  // namespace pix::raw
