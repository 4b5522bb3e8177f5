// media/av_video_frames.h: the ring of decoded video frames between the
// video thread and the screen, and their conversion into pixels.
//
// Invariants (under the ring's lock):
//  1. `count` entries from `shown` onward (modulo 8) hold frames; the shown
//     entry is the first of them. The video thread stores at
//     (shown + count) mod 8 and, when all eight are full, first drops the
//     oldest (the shown one), so the run of frames never has a hole.
//  2. advance() moves `shown` on (count down) only while a following frame
//     exists; the last decoded frame of a file stays shown.
//  3. The ring's lock is always taken before an entry's own lock.
//  4. The scaler is used only under the ring's lock.
// Threads: the video thread stores, the user-interface thread advances and
// converts, the read thread may read the shown frame (capture).
#pragma once

#include "foundation/no_copy.h"
#include "media/av_frame.h"
#include "media/frame_sink.h"
#include "media/geometry.h"
#include "platform/result.h"

#include <array>
#include <functional>
#include <mutex>

struct SwsContext;

namespace te {

class av_video_frame : public te::no_copy {
public:
    av_video_frame() = default;
    virtual ~av_video_frame() = default;

    // Drops the held frame (under the entry's lock).
    void release();

    mutable std::recursive_mutex lock;
    double time = 0;  // presentation time, seconds
    int width = 0;
    int height = 0;
    int format = -1;  // FFmpeg's pixel format
    av_frame frame;
};

class av_video_frames : public te::no_copy {
public:
    static constexpr int size = 8;
    static constexpr double switch_limit = 0.1;  // seconds between forced switches

    av_video_frames() = default;
    virtual ~av_video_frames();

    // Moves on to the decoded frame nearest to clock time `t`, dropping the
    // late frames before it, so that the picture stays within a frame
    // period of the clock however seldom it is called; when no following
    // frame is nearer, moves one frame on when more than switch_limit passed
    // since the last switch and the next frame is not ahead of `t` (or the
    // two frames' times do not order them). True when the shown frame
    // changed.
    bool advance(double t);

    // Empties the ring (a seek's flush): every entry's frame dropped, shown
    // 0, count 0, last switch 0.
    void flush();

    // The entry the next frame goes into, after dropping the oldest when
    // all are full. Call under lock(); then committed() once it holds a frame.
    av_video_frame& next_entry();
    void committed() { ++m_count; }

    // Calls `f` under the ring's lock with the shown entry, or with null
    // when the ring is empty.
    void with_shown_frame(const std::function<void(const av_video_frame*)>& f) const;

    // The presentation time of the shown entry, 0.0 when empty.
    double shown_time() const;

    // Converts `entry` into `buffer` for a target of `target` pixels (raised
    // to at least 32 x 32): full size, half size or exactly the target,
    // packed YUV for 4:2:0 frames at full or half size when `sink` shows it.
    // Call under lock(). Fails only when the buffer could not be allocated.
    platform::result<void> copy_to_buffer(const av_video_frame& entry, const frame_sink_i& sink,
                                          video_frame_buffer& buffer, pix::sizei target);

    int count() const;
    int shown_index() const;
    std::recursive_mutex& lock() const { return m_lock; }

private:
    void scale_to_bgra(const av_video_frame& entry, video_frame_buffer& buffer);

    mutable std::recursive_mutex m_lock;
    std::array<av_video_frame, size> m_entries;
    int m_shown = 0;
    int m_count = 0;
    double m_last_switch = 0;
    SwsContext* m_scaler = nullptr;
};

// The size a frame of `frame` pixels converts to for a `target` (already at
// least 32 x 32): the frame's, its half, or the target; `halved` tells which.
enum class frame_scale { full, half, target };
frame_scale choose_frame_scale(pix::sizei frame, pix::sizei target);

}  // namespace te
