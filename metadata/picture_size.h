// metadata/picture_size.h: the picture size of a photo or a video stream as
// properties. Pure functions, any thread.
//
// Dimensions holds each side as a signed 16-bit half, so a side beyond 32767
// cannot be stored there; such a picture also gets PixelWidth and
// PixelHeight, the true sides, and picture_size() reads them first. Code that
// shows or uses a picture's size reads it through picture_size().
#pragma once

#include <cstdint>

namespace prop {

class set;
struct key;

// The true sides of a picture whose Dimensions pair had to be clamped (a
// side beyond max_dimension); absent for every other picture. Rows of the
// key table (property_key.cpp).
extern const key* const pixel_width;
extern const key* const pixel_height;

// The largest side a Dimensions pair holds (each side is a signed 16-bit half).
constexpr std::int64_t max_dimension = 32767;

// The largest side stored at all (PixelWidth and PixelHeight are signed
// 32-bit numbers).
constexpr std::int64_t max_stored_side = 0x7FFFFFFF;

// A picture size in pixels.
struct picture_dims {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Stores Dimensions (width, height), each side clamped to 0..max_dimension so
// that no size is stored negative or wrapped, and Megapixels = width ×
// height / 2^20 of the sides clamped at 0 only, so the figure stays exact.
// When a side is beyond max_dimension, PixelWidth and PixelHeight get both
// sides (clamped to 0..max_stored_side); otherwise they are not set.
void set_picture_size(set& set, std::int64_t width, std::int64_t height);

// The true picture size of `set`: PixelWidth and PixelHeight when both are
// present and the Dimensions pair holds a clamped side (max_dimension), else
// the Dimensions pair, else (0, 0).
picture_dims picture_size(const set& set);

}  // namespace prop
