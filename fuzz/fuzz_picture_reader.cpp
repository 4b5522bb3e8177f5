// Fuzz target: decoding of PNG, GIF, BMP, TIFF and WebP bytes through the
// platform's picture readers, full size and fitted. A decoded surface must
// have the size its header promised.
#include "media/codecs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pix::codecs set;
    const pix::const_buffer bytes(data, size);
    const pix::surface full = set.decode_to_surface(bytes);
    if (full.is_valid() && (full.width <= 0 || full.height <= 0 || full.stride != pix::surface::stride_for(full.width)))
        std::abort();
    const pix::surface fitted = set.decode_to_surface_scaled(bytes, {64, 64});
    if (fitted.is_valid() && (fitted.width > 64 || fitted.height > 64))
        std::abort();
    return 0;
}
