// media/av_player.h: the player of the viewer: one video or audio file at a
// time, driven by the user-interface thread in two ways:
//  - commands (function objects taking the player) queued with post_command
//    and run in order on the "media read" thread: open, seek, play, pause,
//    close, snapshots;
//  - direct calls through av_player_i on the user-interface thread: the
//    per-tick update, the shown frame's pixels, the spectrum, the device.
//
// Threads: three bodies (read, decode_video, decode_audio) that the owner
// runs on threads of its own (av_player_threads does it) until the run
// closes; each pass waits on its events and the exit event (at most 50 ms
// while media is open), so closing never hangs. Tests call the passes directly instead.
// The current session is replaced only on the read thread, under a mutex;
// each thread keeps its own copy, so a session lives until the last thread
// lets go of it. Every command and every pass catches and logs exceptions.
#pragma once

#include "foundation/app_context.h"
#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "media/audio_buffer.h"
#include "media/audio_ring.h"
#include "media/av_session.h"
#include "media/frame_sink.h"
#include "platform/event.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace te {
class av_clock;
}
namespace pix {
class image;
}

namespace te {

class av_player_i {
public:
    virtual ~av_player_i() = default;

    // Draws the spectrum of the playing sound into `r` at opacity 0..255.
    virtual void draw_visualisation(spectrum_painter_i& painter, const pix::recti& r, double time, int opacity) = 0;

    // One animation tick: moves the spectrum (audio files) and the shown
    // video frame (unless paused) to the clock's time; says what changed.
    virtual void update(bool& spectrum_changed, bool& frame_changed) = 0;

    // The presentation time of the shown video frame; 0.0 without one.
    virtual double frame_time() = 0;

    // True when no video frame will follow the shown one: the decoder gave
    // out the last frame of the stream and the ring holds none after the
    // shown frame; true without video.
    virtual bool shows_last_frame() = 0;

    // Converts the shown frame into `buffer` for a `target` of pixels,
    // unless it is the one already there (same time as `last_time`, same
    // size as `last_size`, pixels present). The frame's time when it wrote;
    // none when it did not.
    [[nodiscard]] virtual std::optional<double> with_frame(const frame_sink_i& sink, video_frame_buffer& buffer,
                                                           pix::sizei target, double last_time,
                                                           pix::sizei last_size) = 0;

    // Chooses the sound device by name (empty: the default); the audio
    // thread reopens its output there at its next wake.
    virtual void select_audio_device(const std::string& device) = 0;
};

// A player that plays nothing (self-tests, views without media).
class null_player final : public av_player_i {
public:
    void draw_visualisation(spectrum_painter_i&, const pix::recti&, double, int) override {}
    void update(bool& spectrum_changed, bool& frame_changed) override { spectrum_changed = frame_changed = false; }
    double frame_time() override { return 0; }
    bool shows_last_frame() override { return true; }
    [[nodiscard]] std::optional<double> with_frame(const frame_sink_i&, video_frame_buffer&, pix::sizei, double,
                                                   pix::sizei) override
    {
        return std::nullopt;
    }
    void select_audio_device(const std::string&) override {}
};

class av_player final : public av_player_i, public te::no_copy {
public:
    using command = std::function<void(av_player&)>;
    // Told the outcome of an open command: the file opened (with its
    // snapshot) or not (a snapshot empty but for the reason in `error`,
    // player closed).
    using open_done = std::function<void(bool opened, const av_media_info& info)>;

    // A player on `clock` that plays sound through `output`; `context`'s
    // closing flag and exit event end the thread bodies; `state_changed` is
    // called (on the read thread) whenever playing, pausing, opening or
    // closing changed the state. All must outlive the player. Throws
    // std::runtime_error when its events cannot be made.
    av_player(te::app_context& context, av_clock& clock, std::function<void()> state_changed,
              audio_output_i& output);
    ~av_player() override;

    // ---- av_player_i (user-interface thread).
    void draw_visualisation(spectrum_painter_i& painter, const pix::recti& r, double time, int opacity) override;
    void update(bool& spectrum_changed, bool& frame_changed) override;
    double frame_time() override;
    bool shows_last_frame() override;
    [[nodiscard]] std::optional<double> with_frame(const frame_sink_i& sink, video_frame_buffer& buffer,
                                                   pix::sizei target, double last_time, pix::sizei last_size) override;
    void select_audio_device(const std::string& device) override;

    // Asks `allowed` at each open whether the video may decode on the
    // hardware device (none set: never). Set before the threads start.
    void set_hardware_decoding(std::function<bool()> allowed) { m_hardware_allowed = std::move(allowed); }

    // ---- Commands (read thread).

    // Opens `path` in a new session starting at `start_seconds` (see
    // av_session::open), playing or paused. The new session becomes
    // current on success; on failure there is none, and the failure tells
    // why in words for the user.
    platform::result<void> open(const te::file_path& path, int start_seconds, bool play);
    // Sets the clock's paused flag and seeks the session to `position`.
    void seek(double position, bool paused);
    // Plays: at the end of the file rewinds to the start first; a paused
    // clock resumes from where it paused.
    void play();
    // Pauses a playing clock where it stands.
    void pause();
    // The end of playback: rewinds to `position` (the start) while paused,
    // then pauses there, so that whoever is told of the pause finds the
    // clock at `position`, as the picture soon shows.
    void pause_at(double position);
    // Lets go of the session (its file is released at once), closes the
    // clock, wakes the threads and calls `completion` (may be empty).
    void close(const std::function<void()>& completion = {});
    // A snapshot of the open media; empty without a session.
    av_media_info media_info() const;
    // The shown frame as a JPEG picture; fails without one.
    platform::result<pix::image> capture_frame() const;

    // The open command of the viewer: open() and, on failure, close(); then
    // `done` with the outcome. An exception counts as a failure.
    static command open_command(te::file_path path, int start_seconds, bool play, open_done done);

    // Queues `c` (any thread) and wakes the read thread.
    void post_command(command c);
    // The oldest queued command, taken off the queue; none when none is
    // queued.
    [[nodiscard]] std::optional<command> pop_command();

    // ---- Thread bodies: each runs until the run closes.
    void read_thread();
    void decode_video_thread();
    void decode_audio_thread();

    // ---- One pass of each body without the wait (tests drive these).
    void read_pass();
    void video_pass();
    void audio_pass();

    // The current session; null when nothing is open.
    std::shared_ptr<av_session> session() const;
    // The sound ring of the audio thread (tests look at it).
    const audio_ring& ring() const { return m_ring; }
    const audio_buffer& buffered_audio() const { return m_audio.buffer; }

private:
    struct audio_state {
        std::shared_ptr<av_session> session;
        std::string device;
        audio_buffer buffer;
        int rate = 0;
        bool output = false;
        bool first_due = false;   // the first half has played and waits for a refill
        bool second_due = false;
        bool started = false;     // the device was chosen once
    };

    void set_session(std::shared_ptr<av_session> s);
    std::shared_ptr<av_session> take_session();
    std::string chosen_device() const;
    void notify();
    // How long a thread body waits for its events: for ever while nothing
    // is open (every command, open and close wakes it), so an idle player
    // never wakes; else 50 ms.
    int pass_wait() const;
    void make_audio_buffer();
    void drop_audio_buffer();
    void take_crossings();
    void follow_device();
    void follow_session();
    void feed_card();
    // Without a card to anchor it, ends the hold of a playing clock over a
    // file with sound: the clock runs on from the held time.
    void run_clock_without_card();
    template <typename Pass>
    void run_guarded(const char* place, Pass&& pass) noexcept;

    te::app_context& m_context;
    av_clock& m_clock;
    std::function<void()> m_state_changed;
    std::function<bool()> m_hardware_allowed;
    platform::event m_video_event;
    platform::event m_audio_event;
    platform::event m_read_event;
    platform::event m_audio_wake;
    platform::event m_video_wake;

    mutable std::recursive_mutex m_lock;  // commands, the chosen device
    std::deque<command> m_commands;
    std::string m_device;

    mutable std::mutex m_session_lock;
    std::shared_ptr<av_session> m_session;

    std::shared_ptr<av_session> m_read_copy;   // read thread's
    std::shared_ptr<av_session> m_video_copy;  // video thread's
    audio_ring m_ring;                         // audio thread's (the device pulls from it)
    audio_state m_audio;                       // audio thread's
};

// The names of the player's threads, in start order, as the run's thread
// table gives them (at most 15 bytes, so a debugger shows them whole). The
// bodies leave the name of the thread that runs them alone.
inline constexpr std::array<const char*, 3> player_thread_names{"decode_video", "decode_audio", "media read"};

// Runs the three bodies of `player` on threads named after
// player_thread_names (started in that order); the destructor closes
// `context` (closing flag and exit event) and joins them.
class av_player_threads : public te::no_copy {
public:
    av_player_threads(te::app_context& context, av_player& player);
    ~av_player_threads() override;

private:
    te::app_context& m_context;
    std::vector<std::thread> m_threads;
};

}  // namespace te
