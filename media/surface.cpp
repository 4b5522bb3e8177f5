// media/surface.cpp: allocation and validity of decoded pictures.
#include "media/surface.h"

#include <algorithm>

namespace pix {

int surface::stride_for(int width)
{
    // Adding 15 and clearing the low four bits rounds up: width 5 gives 20 bytes, 35 after the
    // addition, 32 as the stride.
    return (width * 4 + 15) & ~15;
}

bool surface::is_allocatable(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24))
        return false;
    // With both sides at most 2^24, the stride is at most 2^26 and its product with the height at
    // most 2^50, so 64 bits cannot wrap.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 4 + 15) & ~std::uint64_t{15};
    return stride * static_cast<std::uint64_t>(height) <= max_surface_bytes;
}

bool surface::is_plausible(std::int64_t width, std::int64_t height, std::uint64_t encoded_bytes)
{
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24))
        return false;
    // Capping the byte count at 2^32 keeps the product at 2^46 or less, so a huge count cannot
    // wrap to a small budget.
    const std::uint64_t budget = std::min(encoded_bytes, std::uint64_t{1} << 32) * max_pixels_per_encoded_byte;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= budget;
}

bool surface::allocate(int new_width, int new_height, bool alpha)
{
    if (!is_allocatable(new_width, new_height))
        return false;
    const int new_stride = stride_for(new_width);
    te::blob block;
    block.resize(static_cast<std::uint32_t>(static_cast<std::uint64_t>(new_stride) * new_height + 16));
    // The members change only after resize has succeeded, so an exception from it leaves the old
    // picture whole.
    pixels = std::move(block);
    width = new_width;
    height = new_height;
    stride = new_stride;
    has_alpha = alpha;
    time = 0;
    return true;
}

bool surface::is_valid() const
{
    return pixels.size() != 0 && pixels.data() != nullptr && width != 0 && height != 0;
}

}  // namespace pix
