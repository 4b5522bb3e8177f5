// media/av_session.h: one media file opened for playback: its demuxer and
// decoders, the packet and frame queues between the player's threads, the
// ring of decoded video frames and the audio spectrum.
//
// Threads: the read thread opens, seeks and closes the session and reads
// packets (read_step); the video thread runs decode_video, the audio thread
// decode_audio. The demuxer is touched only on the read thread; each
// decoder only on its own thread; the queues, the ring and the spectrum
// lock themselves; the times are atomic. The player shares the session by
// std::shared_ptr, so it lives until the last thread lets go of it.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "media/audio_spectrum.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "media/av_queue.h"
#include "media/av_video_frames.h"
#include "media/geometry.h"
#include "metadata/property_set.h"

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace te {
class audio_buffer;
}
namespace pix {
class image;
}
namespace te {
class audio_ring;
}
namespace te {
class av_clock;
}
namespace platform {
class event;
}

namespace te {

// A snapshot of the open media for the views; all zero without media.
struct av_media_info {
    std::vector<av_stream_entry> video_streams;
    std::vector<av_stream_entry> audio_streams;
    int bit_rate = 0;
    bool has_audio = false;
    bool has_video = false;
    double start = 0;  // seconds
    double end = 0;
    pix::sizei display_size;  // width kept, height scaled by the pixel aspect ratio
    pix::sizei video_size;    // coded size; 0 x 0 without video
    double frame_rate = 0;    // video frames a second; 0 without video or unstated
    std::string error;        // why the file could not be played; empty when it opened

    // Back to the empty snapshot.
    void clear() { *this = av_media_info(); }
};

class av_session : public te::no_copy {
public:
    static constexpr int kind_closed = 0;
    static constexpr int kind_video = 2;
    static constexpr int kind_audio = 3;
    // The read step keeps the audio queue fed only while both queues hold
    // at most this many packets together.
    static constexpr std::size_t max_queued_packets = 100;

    // A closed session on `clock` (which must outlive it).
    explicit av_session(av_clock& clock);
    virtual ~av_session() = default;

    // Opens `path` (read thread): the demuxer and the decoders of the
    // clock's wanted streams (which are then reset to -1), restarts the
    // clock (playing when `play`, else paused) and seeks to `start_seconds`
    // when that lies more than 5 s after the start and more than 10 s before
    // the end of a file longer than 10 s. Fails, with the reason in words
    // for the user, when the file cannot be opened, has no decodable stream
    // or holds no packet of its streams (a cut-off or empty file); the
    // clock is then left alone. `hardware` lets the video decode on the
    // hardware device (in software when none answers).
    platform::result<void> open(const te::file_path& path, int start_seconds, bool play, bool hardware = false);

    // Seeks to `position` seconds (read thread), paused or not: the packet
    // queues are emptied and each present stream's gets a flush marker, the
    // clock holds at the position until re-anchored. The demuxer goes back
    // to the key frame before the position and the decode threads drop what
    // comes before it: the first frame shown is the one on screen at the
    // position, the first sound heard the sound there. Nothing happens
    // within 0.1 s of the clock's held time (unless the position is below
    // 0.1 s) or when the demuxer refuses.
    void seek(double position, bool paused);

    // Reads packets (read thread) while a packet queue is hungry, setting
    // `video_event` or `audio_event` for each packet queued. At the end of
    // the input each present stream's queue gets one drain marker, so that
    // the last frames come out of the decoders. Fails at the end of the
    // input (ENODATA) or on a read error.
    platform::result<void> read_step(platform::event& video_event, platform::event& audio_event);

    // Decodes video into the ring until it is full or no packet is left
    // (video thread); sets `read_event` when the packets ran out. While the
    // shown picture is behind the playing clock by more than two frame
    // periods the decoder skips the frames nothing refers to, so a slow
    // machine drops frames instead of falling behind the sound. Returns when
    // `closing` is requested.
    void decode_video(platform::event& read_event, std::stop_token closing);

    // Test seam (video thread): called for each decoded video frame before
    // it is stored, to make decoding slow in tests and benches (a frame the
    // decoder skips costs nothing). Set before the session plays; empty by
    // default.
    void set_video_decode_hook(std::function<void()> hook) { m_video_decode_hook = std::move(hook); }

    // Decodes sound into `buffer` at `rate` Hz until less than a second of
    // room is left or no packet is left (audio thread); a flush marker
    // drops the buffer, the spectrum's entries and silences `output`.
    void decode_audio(audio_ring& output, audio_buffer& buffer, int rate, platform::event& read_event,
                      std::stop_token closing);

    // Releases the file at once (read thread), even while decode threads
    // still hold the session: demuxer closed, kind 0, packet queues empty,
    // times 0.
    void close_input();

    // The snapshot of the open media.
    av_media_info media_info() const;

    // The shown video frame as a JPEG picture (under the ring's lock);
    // fails without a shown frame or when it does not encode.
    platform::result<pix::image> capture_frame() const;

    // True once the read step met the end of the input (until a seek).
    bool input_ended() const { return m_input_ended; }
    // True once the video decoder gave out the last frame of its stream
    // (until a seek): no frame follows those in the ring.
    bool video_ended() const { return m_video_ended; }

    bool has_video() const { return m_decode.video_open(); }
    bool has_audio() const { return m_decode.audio_open(); }
    // The threads the video decoder decodes on: as many as FFmpeg picks for
    // the cores this process may use (1 on one core); 0 without video.
    int video_decode_threads() const { return m_decode.video_threads(); }
    // True while the video decodes on the hardware device.
    bool video_on_hardware() const { return m_decode.hardware(); }
    // The sample rate of the audio stream; 0 without one.
    int audio_sample_rate() const;

    int file_kind() const { return m_file_kind; }
    double start_time() const { return m_start; }
    double end_time() const { return m_end; }
    double last_video_time() const { return m_last_video_time; }

    av_video_frames& frames() { return m_frames; }
    const av_video_frames& frames() const { return m_frames; }
    audio_spectrum& spectrum() { return m_spectrum; }
    av_queue<av_packet>& video_packets() { return m_video_packets; }
    av_queue<av_packet>& audio_packets() { return m_audio_packets; }
    const prop::set& properties() const { return m_properties; }

private:
    void store_frame();
    // Puts decoded `frame` with presentation time `t` into the ring (under
    // the ring's lock) and anchors the clock when a seek asked for it.
    void commit_frame(av_frame& frame, double t);
    // True when the video decoder should skip frames to catch up.
    bool video_late() const;
    // True when decoded sound `frame` ends before the position of the last
    // seek (audio thread); the first one that does not ends the dropping.
    bool sound_before_seek(const av_frame& frame);
    void queue_drain_markers(platform::event& video_event, platform::event& audio_event);
    // Reads up to the first packet of a decoded stream and queues it (its
    // time is where media that did not say starts); false when the input
    // ends (or fails) before one.
    bool queue_first_packet();
    void raise_end(double t);

    av_clock& m_clock;
    av_video_frames m_frames;
    audio_spectrum m_spectrum;
    std::atomic<int> m_file_kind{kind_closed};
    av_queue<av_packet> m_audio_packets;
    av_queue<av_packet> m_video_packets;
    av_queue<av_frame> m_audio_frames;
    av_queue<av_frame> m_video_frames;
    av_format m_format;
    av_decode m_decode;
    prop::set m_properties;
    std::atomic<double> m_end{0};
    std::atomic<double> m_last_video_time{0};
    std::atomic<double> m_start{0};
    std::atomic<bool> m_input_ended{false};
    std::atomic<bool> m_video_ended{false};
    bool m_drain_queued = false;                // read thread: the drain markers of this stretch are queued
    std::atomic<double> m_seek_target{-1};      // the last seek's position; -1 before any seek
    double m_video_skip_before = -1;            // video thread: frames up to here are held back
    av_frame m_held_frame;                      // video thread: the latest frame held back, with its time
    double m_held_time = -1;
    double m_audio_skip_before = -1;            // audio thread: sound ending before here is dropped
    std::function<void()> m_video_decode_hook;  // video thread
    double m_frame_period = 1.0 / 25;           // seconds, set by open
};

}  // namespace te
