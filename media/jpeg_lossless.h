// media/jpeg_lossless.h: rewriting a JPEG without touching its picture.
// The DCT coefficients are read and written back as they are, so every
// decoded pixel stays the same; only the entropy coding is redone, with
// Huffman tables made for this picture (what `jpegtran -optimize` does),
// and every APPn and COM segment is copied in its order. Also: the quality
// a JPEG was most likely encoded at, read from its quantisation tables.
// Pure functions over bytes in memory; any thread.
#pragma once

#include "foundation/blob.h"

#include <cstdint>
#include <span>

namespace pix {

// `jpeg` with optimised Huffman tables (a progressive JPEG stays
// progressive); `jpeg` itself when that would not be smaller. Throws
// jpeg_exception when the bytes are not a readable JPEG, hold more than 500
// scans or more pixels than the transforms accept.
te::blob optimized_jpeg(std::span<const std::uint8_t> jpeg);

// The quality (1..100) of libjpeg's quality scale whose luminance table
// (and chrominance table, when there is one) is closest to those of `jpeg`;
// 0 when the header cannot be read. Exact for files written by libjpeg and
// its descendants at any quality; an estimate for the tables of others.
int estimated_jpeg_quality(std::span<const std::uint8_t> jpeg);

}  // namespace pix
