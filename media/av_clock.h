// media/av_clock.h: the playback clock, the media time that every player
// thread and the user-interface thread read. It turns a monotonic clock
// (seconds, injectable so that tests never wait on real time) into media
// time: while playing, now - start_offset; while paused or holding after a
// seek, the held time; with no media playing, the stored position.
//
// Anchors: opening sets start_offset = now; the first video frame after a
// seek of a file without sound sets it from the frame's time; the audio
// thread sets it from the sound card's position whenever it feeds the card,
// and, for a file with sound but no card to play it, from the held time as
// soon as a seek made while playing holds the clock.
// Several threads write the fields: each is atomic, and a reader may see a
// value that is one pass stale (a torn pair of fields costs one tick). The
// media path has its own lock. Any thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace te {

// A monotonic time in seconds; only differences matter.
using clock_now_fn = std::function<double()>;

// The system's steady clock in seconds.
double steady_seconds();

class av_clock : public te::no_copy {
public:
    static constexpr int state_closed = 0;
    static constexpr int state_playing = 1;
    static constexpr int state_paused = 2;
    // Treated like paused by the frame advance.
    static constexpr int state_paused_other = 3;

    // A closed clock at 0 on `now` (steady_seconds when empty).
    explicit av_clock(clock_now_fn now = {});

    // Media time in seconds: the held time while paused or holding, the
    // stored position while not playing, else now() - start_offset.
    double time() const;

    // The monotonic time the clock runs on.
    double now() const { return m_now(); }

    // Sets the start offset so that time() reads `media_time` now (while
    // playing and not holding).
    void anchor(double media_time) { start_offset = now() - media_time; }

    te::file_path media_path() const;
    void set_media_path(const te::file_path& path);

    std::atomic<int> state{state_closed};
    std::atomic<bool> paused{false};
    std::atomic<double> held_time{0};     // seconds: shown while paused or holding
    std::atomic<double> start_offset{0};  // now() at which media time 0 passed
    std::atomic<double> audio_time{0};    // media time of the first sound not yet given to the card
    std::atomic<bool> reanchor_request{false};  // the next decoded video frame anchors the clock
    std::atomic<bool> hold{false};        // reads the held time until re-anchored
    std::atomic<int> wanted_video_stream{-1};  // -1: the best stream
    std::atomic<int> wanted_audio_stream{-1};
    std::atomic<int> volume{1000};  // 0..1000, the effective output volume
    std::atomic<bool> muted{false};
    std::atomic<double> stored_position{0};  // seconds: read while not playing

private:
    clock_now_fn m_now;
    mutable std::mutex m_path_lock;
    te::file_path m_media_path;
};

}  // namespace te
