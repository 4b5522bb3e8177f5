// media/png_encoder.cpp: PNG writing through libpng's simplified API.
#include "media/png_encoder.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace pix {

namespace {

// Straight alpha from premultiplied, rounded: c' = c x 255 / a.
void unpremultiply(const std::uint8_t* from, std::uint8_t* to, int width)
{
    // Zero alpha gives black instead of a division by zero, and a colour above its alpha, which
    // valid premultiplied pixels do not have, is capped at 255. Half the alpha is added first so
    // the division rounds: 64 under alpha 128 becomes (16320 + 64) / 128 = 128.
    for (int x = 0; x < width; ++x, from += 4, to += 4) {
        const unsigned a = from[3];
        for (int i = 0; i < 3; ++i)
            to[i] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (from[i] * 255u + a / 2) / a));
        to[3] = static_cast<std::uint8_t>(a);
    }
}

// Packed blue, green, red from 32-bit rows whose fourth byte is undefined.
void drop_fourth_byte(const std::uint8_t* from, std::uint8_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 4, to += 3)
        std::memcpy(to, from, 3);
}

}  // namespace

te::blob encode_png(const surface& picture)
{
    if (!picture.is_valid())
        return {};
    // libpng needs the structure zeroed, its opaque pointer included, and the version set before
    // any call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = picture.has_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * (picture.has_alpha ? 4 : 3);
    std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* to = rows.data() + static_cast<std::size_t>(y) * row_bytes;
        if (picture.has_alpha)
            unpremultiply(picture.row(y), to, picture.width);
        else
            drop_fourth_byte(picture.row(y), to, picture.width);
    }
    // libpng counts the stride in components, which equals bytes at 8 bits; a positive one means
    // the top row comes first.
    const auto stride = static_cast<png_int_32>(row_bytes);
    png_alloc_size_t size = 0;
    // This pass only measures the compressed size, so the blob can be allocated before the real
    // write.
    if (!png_image_write_get_memory_size(image, size, 0, rows.data(), stride, nullptr))
        return {};
    te::blob bytes;
    bytes.resize(static_cast<std::uint32_t>(size));
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rows.data(), stride, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The write stores the number of bytes it produced in size, so the blob is cut to that.
    bytes.resize(static_cast<std::uint32_t>(size));
    return bytes;
}

}  // namespace pix
