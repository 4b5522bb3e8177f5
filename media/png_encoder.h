// media/png_encoder.h: surfaces written as PNG files in memory through
// libpng. Any thread.
#pragma once

#include "foundation/blob.h"
#include "media/surface.h"

namespace pix {

// The PNG of `picture`: 8-bit RGBA when it has alpha (its premultiplied
// pixels are un-premultiplied, as PNG stores straight alpha), else 8-bit
// RGB. Empty when the surface is invalid or libpng fails. Throws
// std::bad_alloc when memory runs out.
te::blob encode_png(const surface& picture);

}  // namespace pix
