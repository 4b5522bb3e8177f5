// media/av_player.cpp: the player's commands, its per-tick calls and the
// bodies of its three threads.
#include "media/av_player.h"

#include "foundation/error_log.h"
#include "media/av_clock.h"
#include "platform/threads.h"

#include <array>
#include <cerrno>
#include <stdexcept>

namespace te {

namespace {

// Plays a file with three threads: one runs queued commands and reads, one decodes video, one
// decodes sound and feeds the card. They meet in the session pointer, the clock and a set of
// events. Each pass works on its own shared copy of the session, so open() and close() can replace
// it while a decoder is still busy with the old one. The audio thread alone drives the ring, and
// while sound plays it ties the clock to the card's position.
constexpr int pass_wait_ms = 50;
constexpr const char* read_place = "void __thiscall av_player::read_thread(void)";
constexpr const char* video_place = "void __thiscall av_player::decode_video_thread(void)";
constexpr const char* audio_place = "void __thiscall av_player::decode_audio_thread(void)";
constexpr const char* command_place = "void __thiscall av_player::run_command(class av_player &)";
constexpr const char* open_place = "void __thiscall av_player::open_command(class av_player &)";

}  // namespace

av_player::av_player(te::app_context& context, av_clock& clock, std::function<void()> state_changed,
                     audio_output_i& output)
    : m_context(context), m_clock(clock), m_state_changed(std::move(state_changed)), m_ring(output)
{
}

av_player::~av_player() = default;

// An exception that left a thread body would end the whole program. Here it is logged and the
// thread goes on with its next pass.
template <typename Pass>
void av_player::run_guarded(const char* place, Pass&& pass) noexcept
{
    try {
        pass();
    } catch (const std::exception& e) {
        te::log_exception(place, e);
    } catch (...) {
        te::log_exception(place, std::runtime_error("unknown exception"));
    }
}

// ---- Session pointer.

std::shared_ptr<av_session> av_player::session() const
{
    // The returned copy keeps the session alive for the caller even if another thread replaces it
    // right after the lock is released.
    const std::lock_guard guard(m_session_lock);
    return m_session;
}

void av_player::set_session(std::shared_ptr<av_session> s)
{
    // Dropping the last reference destroys the session; doing that under the lock would hold up
    // every caller of session().
    std::shared_ptr<av_session> old;
    {
        const std::lock_guard guard(m_session_lock);
        old = std::exchange(m_session, std::move(s));
    }
    // `old` is released here, outside the lock.
}

std::shared_ptr<av_session> av_player::take_session()
{
    const std::lock_guard guard(m_session_lock);
    return std::exchange(m_session, nullptr);
}

void av_player::notify()
{
    if (m_state_changed)
        m_state_changed();
}

// ---- av_player_i.

void av_player::draw_visualisation(spectrum_painter_i& painter, const pix::recti& r, double, int opacity)
{
    if (const auto s = session())
        s->spectrum().draw(painter, r, opacity);
}

void av_player::update(bool& spectrum_changed, bool& frame_changed)
{
    spectrum_changed = false;
    frame_changed = false;
    const auto s = session();
    if (!s)
        return;
    const double t = m_clock.time();
    // Only sound files move the spectrum; the frames below advance whatever the kind, but stand
    // still in each form of pause.
    if (s->file_kind() == av_session::kind_audio)
        spectrum_changed = s->spectrum().update(t);
    const int state = m_clock.state;
    if (!m_clock.paused && state != av_clock::state_paused && state != av_clock::state_paused_other)
        frame_changed = s->frames().advance(t);
}

double av_player::frame_time()
{
    const auto s = session();
    return s ? s->frames().shown_time() : 0.0;
}

bool av_player::shows_last_frame()
{
    const auto s = session();
    // With nothing open, or no video, there is no later frame to wait for.
    if (!s || !s->has_video())
        return true;
    // Read in this order: once the end is seen every frame is in the ring.
    return s->video_ended() && s->frames().count() <= 1;
}

std::optional<double> av_player::with_frame(const frame_sink_i& sink, video_frame_buffer& buffer, pix::sizei target,
                                            double last_time, pix::sizei last_size)
{
    const auto s = session();
    if (!s)
        return std::nullopt;
    std::optional<double> written_time;
    s->frames().with_shown_frame([&](const av_video_frame* entry) {
        if (entry == nullptr)
            return;
        // The buffer already holds this very frame at this size, so copying is skipped. An empty
        // buffer is always filled.
        if (entry->time == last_time && target == last_size && buffer.pixels)
            return;
        if (s->frames().copy_to_buffer(*entry, sink, buffer, target))
            written_time = entry->time;
    });
    return written_time;
}

void av_player::select_audio_device(const std::string& device)
{
    {
        const std::lock_guard guard(m_lock);
        m_device = device;
    }
    // The audio thread opens the device itself in follow_device(); this wakes it even when it
    // waits without a limit.
    m_audio_wake.set();
}

std::string av_player::chosen_device() const
{
    const std::lock_guard guard(m_lock);
    return m_device;
}

// ---- Commands.

platform::result<void> av_player::open(const te::file_path& path, int start_seconds, bool play)
{
    // Opened completely before it is published, so the other threads never meet a half-open
    // session. A failed open also takes away the previous session.
    auto s = std::make_shared<av_session>(m_clock);
    const bool hardware = m_hardware_allowed && m_hardware_allowed();
    platform::result<void> opened = s->open(path, start_seconds, play, hardware);
    set_session(opened ? std::move(s) : nullptr);
    m_video_wake.set();  // they wait without a time limit while nothing is open
    m_audio_wake.set();
    notify();
    return opened;
}

void av_player::seek(double position, bool paused)
{
    // Set even when nothing is open, and before the session seeks. play() reads this flag to tell
    // a position that was sought from one where playback was merely paused.
    m_clock.paused = paused;
    const auto s = session();
    if (!s)
        return;
    s->seek(position, paused);
    m_video_event.set();
    m_audio_event.set();
}

void av_player::play()
{
    // Play at the end of the file starts over. If the clock is already held at a start other than
    // 0, that seek is left out; with a start of 0 it is always made.
    if (const auto s = session(); s && m_clock.state == av_clock::state_playing && m_clock.time() >= s->end_time()) {
        const bool at_start = m_clock.held_time == s->start_time() && s->start_time() != 0;
        if (!at_start)
            seek(s->start_time(), false);
    }
    if (m_clock.state == av_clock::state_paused) {
        // Resume where the pause left the clock, or where a seek made while
        // paused (a rewind at the end, the scrubber) moved it; a file with
        // sound is re-anchored to the card as soon as it plays again.
        const bool sought = m_clock.paused;
        m_clock.anchor(sought ? m_clock.held_time.load() : m_clock.stored_position.load());
        m_clock.paused = false;
        if (sought)
            m_clock.hold = false;
        // Changed after the clock is anchored, so that a thread that sees the playing state finds
        // the right time.
        m_clock.state = av_clock::state_playing;
        m_audio_event.set();
        m_video_event.set();
    }
    notify();
}

void av_player::pause()
{
    if (m_clock.state != av_clock::state_playing)
        return;
    // Taken while the clock still runs; play() resumes from this value unless a seek came in
    // between.
    m_clock.stored_position = m_clock.time();
    m_clock.state = av_clock::state_paused;
    m_audio_event.set();
    m_video_event.set();
    notify();
}

void av_player::pause_at(double position)
{
    // The seek marks the clock as paused, so a later play() starts from the sought position and
    // not from the one pause() stores.
    seek(position, /*paused=*/true);
    pause();
}

void av_player::close(const std::function<void()>& completion)
{
    // The session is taken out first, so no new pass can pick it up; passes already running keep
    // their copies until they end or start anew.
    if (const auto s = take_session())
        s->close_input();
    // Closing twice notifies only once.
    if (m_clock.state != av_clock::state_closed) {
        m_clock.state = av_clock::state_closed;
        notify();
    }
    m_clock.held_time = 0;
    m_clock.start_offset = 0;
    // In the closed state the threads wait without a limit. Without these wake-ups they would keep
    // their copies of the old session.
    m_read_event.set();
    m_audio_wake.set();
    m_video_wake.set();
    if (completion)
        completion();
}

av_media_info av_player::media_info() const
{
    const auto s = session();
    return s ? s->media_info() : av_media_info();
}

platform::result<pix::image> av_player::capture_frame() const
{
    const auto s = session();
    if (!s)
        return platform::result<pix::image>::failure(EBADF, "nothing is playing");
    return s->capture_frame();
}

// Only builds the command; the file is opened when read_pass() runs it, and `done` is then called
// on that thread.
av_player::command av_player::open_command(te::file_path path, int start_seconds, bool play, open_done done)
{
    return [path = std::move(path), start_seconds, play, done = std::move(done)](av_player& player) {
        bool opened = false;
        av_media_info failed;
        try {
            const platform::result<void> outcome = player.open(path, start_seconds, play);
            opened = outcome.ok();
            // Filled in either way, but handed on only when the open failed.
            failed.error = outcome.text();
        } catch (const std::exception& e) {
            te::log_exception(open_place, e);
            failed.error = e.what();
        }
        if (!opened)
            player.close();
        if (done)
            done(opened, opened ? player.media_info() : failed);
    };
}

void av_player::post_command(command c)
{
    {
        const std::lock_guard guard(m_lock);
        m_commands.push_back(std::move(c));
    }
    // Set after the command is in the queue, so the woken reader finds it.
    m_read_event.set();
}

std::optional<av_player::command> av_player::pop_command()
{
    const std::lock_guard guard(m_lock);
    if (m_commands.empty())
        return std::nullopt;
    // Moved out so that it runs without the lock; a command may therefore post another, which the
    // same read pass picks up.
    std::optional<command> oldest(std::move(m_commands.front()));
    m_commands.pop_front();
    return oldest;
}

// ---- Read and video passes.

void av_player::read_pass()
{
    // All waiting commands run before any reading, each with its own guard, so one that throws
    // does not cost the ones behind it.
    while (const std::optional<command> c = pop_command())
        run_guarded(command_place, [&] {
            if (*c)
                (*c)(*this);
        });
    // Fetched after the commands, so an open or close takes effect in this same pass. The
    // assignment also lets go of the previous session.
    m_read_copy = session();
    if (m_read_copy)
        (void)m_read_copy->read_step(m_video_event, m_audio_event);
}

void av_player::video_pass()
{
    // Held as a member until the next pass or the end of the thread, so the session cannot vanish
    // during a long decode.
    m_video_copy = session();
    if (m_video_copy)
        m_video_copy->decode_video(m_read_event, m_context.closing_token());
}

// ---- Audio pass.

void av_player::make_audio_buffer()
{
    // The output rate may differ from the file's, and the buffer is measured at the output rate:
    // at 48000 a full second is 192000 bytes. A new ring buffer has played nothing yet, so neither
    // half is due.
    m_audio.rate = output_rate(m_audio.session->audio_sample_rate());
    m_audio.output = m_ring.create_buffer(m_audio.rate);
    m_audio.first_due = false;
    m_audio.second_due = false;
    m_audio.buffer.clear();
    m_audio.buffer.bytes_per_second = m_audio.rate * 4;
}

void av_player::drop_audio_buffer()
{
    m_audio.buffer.clear();
    m_audio.buffer.bytes_per_second = 0;
    m_audio.output = false;
}

// The ring plays its two halves in turn. Entering one means that the other has finished and is due
// for new sound.
void av_player::take_crossings()
{
    const int crossed = m_ring.take_crossings();
    if (crossed & audio_ring::entered_first) {
        // The second half has played; the first is playing now.
        if (m_audio.first_due) {
            // The half that now starts still holds sound already heard, which would repeat.
            m_ring.silence_half(audio_ring::first_half);  // not refilled in time
            m_audio.first_due = false;
        }
        m_audio.second_due = true;
    }
    if (crossed & audio_ring::entered_second) {
        // If both crossings arrive in one call, the block above has just marked the second half as
        // due; it is silenced here and only the first half stays due.
        if (m_audio.second_due) {
            m_ring.silence_half(audio_ring::second_half);
            m_audio.second_due = false;
        }
        m_audio.first_due = true;
    }
}

void av_player::follow_device()
{
    const std::string chosen = chosen_device();
    // The first pass always goes on, even when the chosen name equals the initial one, so that a
    // device is created at all.
    if (m_audio.started && chosen == m_audio.device)
        return;
    m_audio.started = true;
    m_audio.device = chosen;
    m_ring.create_device(chosen);
    // The first time round there is no session yet; follow_session() then makes the buffer.
    if (!m_audio.session)
        return;
    if (m_audio.session->has_audio())
        make_audio_buffer();
    else
        drop_audio_buffer();
}

void av_player::follow_session()
{
    auto current = session();
    // Runs only when the session has changed: sound left over from the old one is dropped and the
    // ring is reset before new sound goes in.
    if (current != m_audio.session) {
        m_audio.session = std::move(current);
        if (m_audio.session && m_audio.session->has_audio())
            make_audio_buffer();
        else
            drop_audio_buffer();
        m_ring.reset();
    }
    if (!m_audio.session) {
        m_audio.output = false;
        m_audio.rate = 0;
    }
}

void av_player::feed_card()
{
    audio_buffer& buffer = m_audio.buffer;
    // Remembered from before the stop below; the end of this function needs to know whether the
    // card has to be started.
    const bool stopped = m_ring.is_stopped();
    const bool hold = m_clock.state != av_clock::state_playing || m_clock.paused;
    if (!stopped && hold)
        m_ring.stop();
    // After a seek made while paused nothing is decoded. In a plain pause decoding goes on, so
    // sound is ready when playback resumes.
    if (!m_clock.paused)
        m_audio.session->decode_audio(m_ring, buffer, m_audio.rate, m_read_event, m_context.closing_token());
    // A full second goes to the card at once; at the end of the input the
    // last part-second goes too, or it would never be heard.
    const bool drained = m_audio.session->input_ended() && m_audio.session->audio_packets().empty();
    // With 192000 bytes to the second, 50000 bytes wait for more, unless the input has ended and
    // no packets are left.
    const bool enough = buffer.used >= buffer.bytes_per_second || (drained && buffer.used > 0);
    // The state is read again because it may have changed while decoding.
    if (m_clock.state != av_clock::state_playing || hold || !enough)
        return;
    const auto fill = [&](int half) {
        const int n = std::min(buffer.used, buffer.bytes_per_second);
        // Analysed before fill_half() gets the buffer, so the spectrum sees the same bytes and
        // time as the card, at most one second of them.
        m_audio.session->spectrum().analyse(buffer.bytes.data(), n, buffer.bytes_per_second, buffer.time);
        m_ring.fill_half(half, buffer);
    };
    // A cleared ring starts with its first half; otherwise the half that has finished is refilled.
    // At most one half is filled in a pass.
    if (m_audio.first_due || m_ring.cleared()) {
        fill(audio_ring::first_half);
        m_audio.first_due = false;
    } else if (m_audio.second_due) {
        fill(audio_ring::second_half);
        m_audio.second_due = false;
    }
    // Started only after a half has been filled, so the card begins with the new sound.
    if (stopped) {
        m_clock.volume = 0;
        m_ring.play();
    }
    // Ties the clock to what is heard: if it is now 105.0 and the card is at 5.0, the offset is
    // 100.0. With that in place the hold can end.
    m_clock.start_offset = m_clock.now() - m_ring.position_time();
    m_clock.hold = false;
}

void av_player::run_clock_without_card()
{
    // A seek made while playing holds the clock until the card plays the
    // sound at the new position. With no card for a file with sound (no
    // sound server, a device that would not open) nothing would ever end
    // the hold: the clock runs on from the held time at once, as the clock
    // of such a file runs on its own from the start. A file without sound
    // is anchored by its first video frame instead.
    if (!m_audio.session || !m_audio.session->has_audio())
        return;
    if (m_clock.state != av_clock::state_playing || m_clock.paused || !m_clock.hold)
        return;
    // Anchored before the hold is lifted, so that no reader sees the clock run on from its old
    // anchor.
    m_clock.anchor(m_clock.held_time);
    m_clock.hold = false;
}

// The order matters: crossings belong to the buffer that has been playing, so they are taken
// before a new device or session replaces it and resets the due marks. Sound is fed last, to
// whatever ring is then current.
void av_player::audio_pass()
{
    take_crossings();
    follow_device();
    follow_session();
    if (!m_audio.output || !m_audio.session) {
        m_ring.stop();
        run_clock_without_card();
        return;
    }
    feed_card();
    if (!m_ring.is_stopped()) {
        const int v = volume_centibels(m_clock.volume);
        // The card is told only about a change, not on every pass.
        if (v != m_ring.volume())
            m_ring.set_volume(v);
    }
    m_clock.audio_time = m_audio.buffer.time;
}

// ---- Thread bodies.

int av_player::pass_wait() const
{
    // -1 waits without a limit, so an idle player uses no processor time but depends on every
    // command setting the right event.
    return m_clock.state == av_clock::state_closed ? -1 : pass_wait_ms;
}

void av_player::read_thread()
{
    const std::array<platform::event*, 2> waits{&m_context.events.exit, &m_read_event};
    while (!m_context.is_closing()) {
        platform::wait_any(waits, pass_wait());
        run_guarded(read_place, [&] { read_pass(); });
    }
    // Dropped on this thread, so the reader holds no session once it has been joined.
    m_read_copy.reset();
}

void av_player::decode_video_thread()
{
    const std::array<platform::event*, 3> waits{&m_context.events.exit, &m_video_event, &m_video_wake};
    while (!m_context.is_closing()) {
        platform::wait_any(waits, pass_wait());
        run_guarded(video_place, [&] { video_pass(); });
    }
    m_video_copy.reset();
}

void av_player::decode_audio_thread()
{
    // The crossing event wakes the thread as soon as a half has finished, without waiting for the
    // time limit to run out.
    const std::array<platform::event*, 4> waits{&m_context.events.exit, &m_audio_event, &m_audio_wake,
                                                &m_ring.crossing_event()};
    while (!m_context.is_closing()) {
        platform::wait_any(waits, pass_wait());
        run_guarded(audio_place, [&] { audio_pass(); });
    }
    // The ring is released by the thread that drove it. The guard is needed here too, as this runs
    // outside the loop.
    run_guarded(audio_place, [&] {
        m_ring.release();
        m_audio.session.reset();
    });
}

// The threads start at once and refer to the player directly, so it must outlive this object.
av_player_threads::av_player_threads(te::app_context& context, av_player& player) : m_context(context)
{
    m_threads.emplace_back([&player] {
        platform::set_thread_name(player_thread_names[0]);
        player.decode_video_thread();
    });
    m_threads.emplace_back([&player] {
        platform::set_thread_name(player_thread_names[1]);
        player.decode_audio_thread();
    });
    m_threads.emplace_back([&player] {
        platform::set_thread_name(player_thread_names[2]);
        player.read_thread();
    });
}

av_player_threads::~av_player_threads()
{
    // The closing flag is set before the event, so that a thread woken by it sees the flag and
    // leaves its loop. The joins then wait for the passes still running.
    m_context.begin_closing();
    m_context.events.exit.set();
    for (auto& t : m_threads)
        t.join();
}

}  // namespace te
