// media/audio_buffer.cpp: the decoded sound ahead of the card.
#include "media/audio_buffer.h"

#include <algorithm>
#include <cstring>

namespace te {

// Sound is consumed from the front, so bytes[0] stays the oldest unplayed byte and `time` belongs
// to it.
audio_buffer::audio_buffer() : bytes(capacity + 64, 0) {}

void audio_buffer::consume(int n)
{
    n = std::clamp(n, 0, used);
    // The ranges can overlap, which memmove allows and memcpy does not.
    std::memmove(bytes.data(), bytes.data() + n, static_cast<std::size_t>(used - n));
    used -= n;
    if (bytes_per_second > 0)
        time += static_cast<double>(n) / bytes_per_second;
}

void audio_buffer::clear()
{
    used = 0;
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
}

}  // namespace te
