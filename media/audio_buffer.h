// media/audio_buffer.h: the decoded sound waiting for the sound card: 16-bit
// stereo PCM at the output rate, the media time of its first byte, and room
// for about four seconds. The audio thread owns it; one thread at a time.
#pragma once

#include "foundation/no_copy.h"

#include <cstdint>
#include <vector>

namespace te {

class audio_buffer : public te::no_copy {
public:
    // 4 s at 48 kHz (about 4.35 s at 44.1 kHz).
    static constexpr int capacity = 768000;

    // An empty, zeroed buffer with no output rate.
    audio_buffer();

    // Drops the first `n` bytes (at most `used`): the rest moves to the
    // front and the time advances by n / bytes_per_second.
    void consume(int n);

    // Drops everything: used 0, every byte zeroed.
    void clear();

    // Bytes that can still be appended.
    int free_space() const { return capacity - used; }

    std::vector<std::uint8_t> bytes;  // capacity + 64 bytes
    int used = 0;                     // bytes of sound at the front
    int bytes_per_second = 0;         // output rate x 4; 0 without output
    double time = 0;                  // media time of bytes[0], seconds
};

}  // namespace te
