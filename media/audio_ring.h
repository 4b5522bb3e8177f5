// media/audio_ring.h: the looping two-second sound buffer between the audio
// thread and the sound device, split into two halves of one second each.
// The device pulls from a cursor that runs round the ring; each time the
// cursor enters a half, the other half has been played and is due to be
// refilled, which the ring reports as a crossing and by setting its event.
// Each half remembers the media time of its first byte, so the cursor tells
// the media time being heard (position_time), which anchors the clock.
// A half becomes stale once the cursor leaves it, and fresh again when it
// is filled or silenced; the cursor entering a stale half zeroes it first,
// so a half that missed its refill (an underrun, the end of the sound) is
// never heard a second time.
//
// States: no buffer (after construction, release, or a device that failed)
// -> stopped (create_buffer, reset, stop) <-> playing (play). A reset
// silences the whole ring and puts the cursor at 0 with `cleared` set, so
// the next fill goes into the first half. While stopped the cursor stays
// and the ring keeps its bytes, so playing resumes where it stopped.
//
// Threads: the audio thread calls everything but pull(), which the device
// calls on its own thread; a mutex makes each call atomic. Calls into the
// device are made outside that mutex (the device holds its own lock around
// pull()).
#pragma once

#include "foundation/no_copy.h"
#include "media/audio_output.h"
#include "platform/event.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace te {
class audio_buffer;
}

namespace te {

class audio_ring final : public audio_source_i, public te::no_copy {
public:
    static constexpr int first_half = 0;
    static constexpr int second_half = 1;
    static constexpr int entered_first = 1;   // crossing bit: the second half has played
    static constexpr int entered_second = 2;  // crossing bit: the first half has played
    static constexpr int silent_volume = -10000;  // hundredths of a decibel

    // A ring without buffer that plays through `output` (which must outlive it).
    explicit audio_ring(audio_output_i& output);
    ~audio_ring() override;

    // Releases the buffer and chooses the device named `device` (empty: the
    // default) for the next create_buffer.
    void create_device(const std::string& device);

    // Closes the stream: no buffer, half size 0, times 0, volume unset
    // (-1), cleared.
    void release();

    // A stopped, silent ring of two one-second halves at `rate` Hz: keeps
    // (and resets) the open one when its rate is the same, else opens the
    // device anew. False, with no buffer, when the device cannot be opened.
    [[nodiscard]] bool create_buffer(int rate);

    // Silence at cursor 0: stopped, volume silent, crossings forgotten,
    // every byte zeroed, cleared set. Nothing without a buffer.
    void reset();
    // Stops the device with volume silent; the bytes and cursor stay.
    void stop();
    // Starts (or keeps) the device playing from the cursor.
    void play();
    // True without a buffer or while stopped.
    bool is_stopped() const;

    // The media time being heard: the time of the cursor (from the time of
    // the half it is in) less the device's latency; the first half's time
    // without a buffer.
    double position_time() const;

    // Copies the front of `buffer` (at most a half) into `half`, zeroes the
    // rest of the half, stamps the half with the buffer's time and consumes
    // what was copied; the half is fresh. Clears `cleared`. Nothing without
    // a buffer.
    void fill_half(int half, audio_buffer& buffer);
    // Zeroes `half`, stamps it with the other half's time; it is fresh.
    void silence_half(int half);

    // Hundredths of a decibel (0 full, -10000 silent); -1 until first set.
    void set_volume(int centibels);
    int volume() const;

    // The crossing bits since the last call, cleared by it.
    int take_crossings();
    // Set whenever the cursor enters a half.
    platform::event& crossing_event() { return m_crossed; }

    bool has_buffer() const;
    bool cleared() const;
    int half_bytes() const;
    double half_time(int half) const;

    // The device's side: the next `n` bytes from the cursor, at the
    // volume; silence while stopped or without a buffer. A stale half is
    // zeroed (and stamped as silence_half does) as the cursor enters it.
    void pull(std::uint8_t* out, std::size_t n) override;

private:
    // Under m_lock.
    void zero_half(int half);
    void silence_locked(int half);
    void enter_half(int half);

    audio_output_i& m_output;
    mutable std::mutex m_lock;
    std::string m_device;
    std::vector<std::uint8_t> m_bytes;  // two halves
    int m_half = 0;                     // bytes per half: one second
    std::size_t m_cursor = 0;           // next byte the device pulls
    double m_half_time[2] = {0, 0};     // media time of each half's first byte
    int m_volume = -1;
    bool m_cleared = true;
    bool m_playing = false;
    bool m_stale[2] = {false, false};   // played since last filled or silenced
    int m_crossings = 0;
    platform::event m_crossed;
};

// The volume of the card, hundredths of a decibel, for a clock volume of
// 0..1000: 10000 x sqrt(volume / 1000) - 10000, rounded (1000 gives 0,
// 500 gives -2929, 1 gives -9684, 0 gives -10000).
int volume_centibels(int volume);

// The output rate for a file's sample rate: 44,100 kept, else 48,000.
int output_rate(int file_rate);

}  // namespace te
