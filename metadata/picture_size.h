// metadata/picture_size.h: the picture size of a photo or a video stream as
// properties. Pure function, any thread.
#pragma once

#include <cstdint>

namespace prop {

class set;

// The largest side a Dimensions pair holds (each side is a signed 16-bit half).
constexpr std::int64_t max_dimension = 32767;

// Stores Dimensions (width, height), each side clamped to 0..max_dimension so
// that no size is stored negative or wrapped, and Megapixels = width ×
// height / 2^20 of the sides clamped at 0 only, so the figure stays exact.
void set_picture_size(set& set, std::int64_t width, std::int64_t height);

}  // namespace prop
