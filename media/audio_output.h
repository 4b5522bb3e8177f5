// media/audio_output.h: the sound device behind the player, as a small
// driver interface: a device streams 16-bit stereo PCM at a given rate and
// pulls every byte it plays from an audio_source_i. Drivers: the PulseAudio
// output (media/pulse_audio_output.h) and fake_audio_output, which plays
// only when a test or benchmark tells it to, so that nothing waits on real
// time. One audio thread drives a device; the device may call pull() on its
// own thread.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace te {

class audio_source_i {
public:
    // Fills `out` with the next `n` bytes to play (silence when there is
    // nothing). Called by the device, possibly on its own thread.
    virtual void pull(std::uint8_t* out, std::size_t n) = 0;

protected:
    ~audio_source_i() = default;
};

class audio_output_i {
public:
    virtual ~audio_output_i() = default;

    // Closes what is open, then opens the device named `device` (empty: the
    // system's default) for 16-bit stereo at `rate` Hz, playing what
    // `source` gives (source must outlive the stream). Starts paused.
    // Fails, with nothing open, when there is no such device or server.
    virtual platform::result<void> open(const std::string& device, int rate, audio_source_i& source) = 0;

    // Stops and closes the stream. Nothing is pulled afterwards.
    virtual void close() = 0;

    // Starts or pauses pulling. Pausing keeps the device's own buffer.
    virtual void set_running(bool running) = 0;

    // Seconds between a byte being pulled and it being heard (0 unknown).
    virtual double latency() const = 0;
};

// A device for tests and benchmarks: plays exactly the bytes play() asks
// for, keeps a count of what it played, and records how it was used.
class fake_audio_output final : public audio_output_i {
public:
    platform::result<void> open(const std::string& device, int rate, audio_source_i& source) override;
    void close() override;
    void set_running(bool running) override;
    double latency() const override { return 0; }

    // Pulls `n` bytes from the source when open and running; returns how
    // many were pulled (0 otherwise). The bytes are kept in last_played().
    std::size_t play(std::size_t n);

    // False makes every later open() fail, as with no sound server.
    void set_available(bool available);

    bool is_open() const;
    bool is_running() const;
    int rate() const;
    std::string device() const;
    int opens() const;
    std::uint64_t played_bytes() const;
    std::vector<std::uint8_t> last_played() const;

private:
    mutable std::mutex m_lock;
    audio_source_i* m_source = nullptr;
    bool m_available = true;
    bool m_running = false;
    int m_rate = 0;
    int m_opens = 0;
    std::string m_device;
    std::uint64_t m_played = 0;
    std::vector<std::uint8_t> m_last;
};

}  // namespace te
