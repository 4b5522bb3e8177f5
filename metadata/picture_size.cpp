// metadata/picture_size.cpp: Dimensions and Megapixels of a picture size.
#include "metadata/picture_size.h"

#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>

namespace prop {

void set_picture_size(set& set, std::int64_t width, std::int64_t height)
{
    const std::int64_t w = std::max<std::int64_t>(width, 0);
    const std::int64_t h = std::max<std::int64_t>(height, 0);
    // For 40000 x 3000 the pair becomes (32767, 3000), Megapixels is still taken from 40000 (about
    // 114.4), and PixelWidth and PixelHeight get 40000 and 3000.
    set.set_pair(dimensions, static_cast<int>(std::min(w, max_dimension)), static_cast<int>(std::min(h, max_dimension)));
    set.set_real(megapixels, static_cast<float>(static_cast<double>(w) * static_cast<double>(h) / 1048576.0));
    if (w <= max_dimension && h <= max_dimension)
        return;
    set.set_int(pixel_width, static_cast<std::int32_t>(std::min(w, max_stored_side)));
    set.set_int(pixel_height, static_cast<std::int32_t>(std::min(h, max_stored_side)));
}

picture_dims picture_size(const set& set)
{
    const auto [width, height] = set.get_pair(dimensions, {0, 0});
    // A side of exactly 32767 looks clamped too. The null checks below settle it:
    // set_picture_size() stores no PixelWidth for such a picture, so the pair is returned as it
    // is.
    const bool clamped = width == max_dimension || height == max_dimension;
    if (clamped && !set.is_null(pixel_width) && !set.is_null(pixel_height))
        return {set.get_int(pixel_width, 0), set.get_int(pixel_height, 0)};
    return {width, height};
}

}  // namespace prop
