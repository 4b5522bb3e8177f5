// media/bitmap_encoders.h: surfaces written as BMP, TIFF and GIF files in
// memory, for saving edited photos in those types. Any thread.
//  - BMP: 24-bit, bottom-up, no alpha.
//  - TIFF: baseline, uncompressed, little-endian, one strip; 8-bit RGB, or
//    RGBA with straight (unassociated) alpha when the surface has alpha.
//  - GIF: the colours reduced to a 256-colour table (giflib's median cut),
//    no transparency.
// Each returns empty bytes for an invalid surface or a picture too large
// for the format; throws std::bad_alloc when memory runs out.
#pragma once

#include "foundation/blob.h"
#include "media/surface.h"

namespace pix {

te::blob encode_bmp(const surface& picture);
te::blob encode_tiff(const surface& picture);
te::blob encode_gif(const surface& picture);

}  // namespace pix
