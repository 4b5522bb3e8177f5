// media/pulse_audio_output.h: the PulseAudio sound device (which also plays
// on PipeWire through pipewire-pulse), and the list of sound devices.
// The stream runs on libpulse's own thread, which pulls the bytes to play
// from the audio_source_i; the stream keeps about 100 ms ahead of the card.
// Any thread may call; calls are serialised by a mutex and libpulse's
// main-loop lock.
#pragma once

#include "media/audio_output.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace te {

struct pulse_connection;

class pulse_audio_output final : public audio_output_i {
public:
    pulse_audio_output();
    ~pulse_audio_output() override;

    // Connects to the sound server (PULSE_SERVER, else the session's) on
    // first use and plays on the sink named `device` (empty: the default).
    platform::result<void> open(const std::string& device, int rate, audio_source_i& source) override;
    void close() override;
    void set_running(bool running) override;
    double latency() const override;

private:
    mutable std::mutex m_lock;  // the stream may be asked for its latency from any thread
    std::unique_ptr<struct pulse_connection> m;
};

// One sound device: its name (what select_audio_device takes; empty for
// the default) and its description as shown.
struct audio_device {
    std::string name;
    std::string description;
};

// The sound devices of the server: the default first ("Default"), then
// each sink. Only the default when no server answers.
std::vector<audio_device> list_audio_devices();

}  // namespace te
