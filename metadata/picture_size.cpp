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
    set.set_pair(dimensions, static_cast<int>(std::min(w, max_dimension)), static_cast<int>(std::min(h, max_dimension)));
    set.set_real(megapixels, static_cast<float>(static_cast<double>(w) * static_cast<double>(h) / 1048576.0));
}

}  // namespace prop
