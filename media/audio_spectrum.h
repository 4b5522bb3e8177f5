// media/audio_spectrum.h: the 32-band spectrum of the left and right
// channels that the media view shows while sound plays. The audio thread
// analyses each second of sound just before the card plays it, one entry
// per 512 stereo frames stamped with its media time; on each animation tick
// the user-interface thread moves the shown levels a quarter of the way
// toward every entry whose time has come, and draws them as bars.
// Entries stay in ascending time order (equal times: the newest first).
// A recursive mutex guards entries and levels; any thread.
#pragma once

#include "foundation/no_copy.h"
#include "media/frame_sink.h"
#include "media/geometry.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>

namespace te {

struct spectrum_entry {
    std::array<int, 32> left{};   // band 0 lowest
    std::array<int, 32> right{};
    double time = 0;  // media time, seconds
};

class audio_spectrum : public te::no_copy {
public:
    static constexpr int bands = 32;
    static constexpr int block_bytes = 2048;  // 512 stereo 16-bit frames

    audio_spectrum() = default;

    // Queues one entry per whole 2048-byte block of 16-bit stereo `pcm`
    // (a shorter tail adds nothing), the first stamped `time`, each next
    // 2048 / bytes_per_second later.
    void analyse(const std::uint8_t* pcm, int byte_count, int bytes_per_second, double time);

    // The 32 levels of 512 samples of one channel (a 512-point FFT; the
    // largest magnitude per band on a log scale; 0 below 8192).
    static std::array<int, bands> band_levels(const std::array<std::int16_t, 512>& samples);

    // Moves the levels toward every entry due at clock time `t` (consuming
    // them), or toward silence when no entry is queued. True when a level
    // changed.
    [[nodiscard]] bool update(double t);

    // Drops every queued entry (a seek); the levels decay through update().
    void clear();

    // Draws the 32 bars into `r` at opacity 0..255: shadows first, then
    // every bar.
    void draw(spectrum_painter_i& painter, const pix::recti& r, int opacity) const;

    // The shown levels, 32 left then 32 right.
    std::array<int, 64> levels() const;
    std::deque<spectrum_entry> entries() const;

    // Band b covers FFT bins band_edge(b) .. band_edge(b + 1) - 1.
    static int band_edge(int b);

private:
    bool smooth(const spectrum_entry& target);

    mutable std::recursive_mutex m_lock;
    std::deque<spectrum_entry> m_entries;
    std::array<int, 64> m_levels{};
};

}  // namespace te
