// metadata/photo_reader.h: the metadata of a photo file (or any file read by
// its first bytes): the header scanner names the format and gives the pixel
// size, then the EXIF, IPTC and XMP blocks are read in this order, so that a
// later source replaces an earlier value of the same key; the EXIF (or JFXX)
// thumbnail becomes the picture. Every read is bounded and may fail; a failed
// read ends the block it belongs to. Any thread.
#pragma once

#include "metadata/format_reader.h"

namespace prop::photo {

// The photo reader (te::format_reader): reads the bytes of `input` into
// `set` and `picture`: Dimensions and Megapixels (see
// prop::set_picture_size), Format ("JPEG", "BMP", "PNG", "TIFF", "GIF",
// else "Unknown"), then the blocks. Fails, with nothing stored, when the
// first bytes name no picture format.
platform::result<void> read(const te::reader_input& input, pix::image& picture, prop::set& set);

}  // namespace prop::photo
