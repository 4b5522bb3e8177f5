// media/av_session.cpp: opening, seeking, reading and decoding one file.
#include "media/av_session.h"

#include "media/audio_buffer.h"
#include "media/audio_ring.h"
#include "media/av_clock.h"
#include "metadata/file_type.h"
#include "platform/event.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

namespace te {

// Turns one media file into timed pictures and sound, passed between threads through queues.
// open() picks the streams, queues the first useful packet and sets the clock; read_step() then
// tops up the two packet queues, which decode_video() empties into the frame ring and
// decode_audio() into the caller's sound buffer. A decoder that runs out of packets sets the read
// event, and each packet queued by read_step() sets the event of its decoder. seek() resets
// neither decoder itself: it stores the target and queues flush markers, and each decoding side
// drops its old output when the marker comes through.
av_session::av_session(av_clock& clock) : m_clock(clock) {}

platform::result<void> av_session::open(const te::file_path& path, int start_seconds, bool play, bool hardware)
{
    // Taking the wishes with exchange(-1) uses them up, even when the open fails, so a later file
    // does not inherit them.
    const int video = m_clock.wanted_video_stream.exchange(-1);
    const int audio = m_clock.wanted_audio_stream.exchange(-1);
    platform::result<void> outcome;
    if (const platform::result<void> demuxed = m_format.open(path); !demuxed)
        outcome = platform::result<void>::failure(
            demuxed.error().error, "The file cannot be read, or it is not a kind of media that can be played.");
    else if (const platform::result<void> decoded =
                 m_decode.open(m_format, /*software_only=*/!hardware, video, audio, decode_threads::automatic);
             !decoded)
        outcome = platform::result<void>::failure(decoded.error().error, "None of the file's streams can be decoded.");
    else if (!queue_first_packet())
        outcome = platform::result<void>::failure(ENODATA,
                                                  "The file holds no pictures or sound: it is empty or cut off.");
    const bool opened = outcome.ok();
    // Read only after queue_first_packet(), which may have given the decoder the first timestamp.
    m_start = m_decode.start();
    m_end = m_decode.end();
    if (opened) {
        // The clock reads the media's own time, from its start on: a clip
        // whose first timestamp is 11.4 s shows its first frame now, not
        // 11.4 s from now.
        m_clock.paused = false;
        // The state stays closed while the fields below are rewritten and turns to playing or
        // paused only after the anchor, so code that tests for state_playing, as video_late()
        // does, does not work from half-set times.
        m_clock.state = av_clock::state_closed;
        m_clock.held_time = m_start.load();
        m_clock.audio_time = 0;
        m_clock.stored_position = 0;
        m_clock.hold = false;
        m_clock.reanchor_request = false;
        m_clock.anchor(m_start.load());
        m_clock.state = play ? av_clock::state_playing : av_clock::state_paused;
        m_clock.set_media_path(path);
    }
    // The period is the inverse of the frame rate: 30000/1001 frames a second gives about 0.0334
    // s. video_late() measures lateness with it.
    if (opened && has_video()) {
        const AVRational rate = stream_frame_rate(m_format.context->streams[m_decode.video_stream()]);
        m_frame_period = static_cast<double>(rate.den) / rate.num;
    }
    const double position = start_seconds;
    // A start close to either end is ignored. In a file running from 0 to 100 s, 5 and 90 play
    // from the beginning while 6 and 89 seek. The seek also throws away the packet queued above,
    // as reading resumes elsewhere.
    if (opened && position > m_start + 5 && position < m_end - 10 && m_end - m_start > 10)
        seek(position, false);
    m_format.scan_properties(m_properties);
    m_file_kind = static_cast<int>(te::file_type::find(path.str().c_str()).kind);
    return outcome;
}

// Moves the demuxer first and touches queues and clock only if that worked, so a failed seek
// leaves playback as it was.
void av_session::seek(double position, bool paused)
{
    // With the clock held at 12.00, a seek to 12.05 does nothing. Positions below 0.1 pass
    // regardless, so a rewind to 0 works even when the held time is already 0.
    if (std::abs(position - m_clock.held_time) < 0.1 && position >= 0.1)
        return;
    if (!m_format.seek(position))
        return;
    m_input_ended = false;
    m_video_ended = false;
    m_drain_queued = false;
    // Must be stored before the markers are queued: each decoding side copies it when its flush
    // comes through.
    m_seek_target = position;
    const auto flush = [](av_queue<av_packet>& queue, int stream) {
        queue.clear();
        queue.push(av_packet::flush_marker(stream));
    };
    if (has_video())
        flush(m_video_packets, m_decode.video_stream());
    if (has_audio())
        flush(m_audio_packets, m_decode.audio_stream());
    // The clock stands at the position from here. Without sound, the request lets commit_frame()
    // end the hold at the next picture; with sound, no picture ends it.
    m_clock.held_time = position;
    m_clock.hold = true;
    m_clock.reanchor_request = !has_audio() && !paused;
}

bool av_session::queue_first_packet()
{
    // A file cut off after its headers still names its streams; it only
    // shows itself when the first packet is asked for.
    constexpr int max_other_packets = 256;
    // Packets of other streams are dropped, up to 256 of them. The first one of a chosen stream is
    // queued, not just looked at, so decoding starts with it.
    for (int i = 0; i < max_other_packets; ++i) {
        platform::result<av_packet> packet = m_format.read_packet();
        if (!packet)
            return false;
        const AVPacket* p = packet->get();
        const std::int64_t stamp = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (has_video() && p->stream_index == m_decode.video_stream()) {
            if (stamp != AV_NOPTS_VALUE)
                m_decode.take_first_timestamp(m_decode.video_seconds(stamp));
            m_video_packets.push(std::move(*packet));
            return true;
        }
        if (has_audio() && p->stream_index == m_decode.audio_stream()) {
            if (stamp != AV_NOPTS_VALUE)
                m_decode.take_first_timestamp(m_decode.audio_seconds(stamp));
            m_audio_packets.push(std::move(*packet));
            return true;
        }
    }
    return false;
}

// Reads until neither queue wants more. Success means enough is queued; a failed read, whatever
// its cause, counts as the end of the input.
platform::result<void> av_session::read_step(platform::event& video_event, platform::event& audio_event)
{
    for (;;) {
        const std::size_t videos = m_video_packets.size();
        const std::size_t audios = m_audio_packets.size();
        // The shared limit holds back only the wish for audio. With 3 video and 8 audio packets
        // queued, reading goes on for the video, and audio packets met on the way are still
        // queued.
        const bool want_audio = videos + audios <= max_queued_packets && has_audio() && audios < av_queue<av_packet>::hungry_below;
        const bool want_video = has_video() && videos < av_queue<av_packet>::hungry_below;
        if (!want_audio && !want_video)
            return {};
        platform::result<av_packet> packet = m_format.read_packet();
        if (!packet) {
            m_input_ended = true;
            queue_drain_markers(video_event, audio_event);
            return platform::result<void>::failure(packet);
        }
        if (has_video() && (*packet)->stream_index == m_decode.video_stream()) {
            m_video_packets.push(std::move(*packet));
            video_event.set();
        } else if (has_audio() && (*packet)->stream_index == m_decode.audio_stream()) {
            m_audio_packets.push(std::move(*packet));
            audio_event.set();
        }
    }
}

void av_session::queue_drain_markers(platform::event& video_event, platform::event& audio_event)
{
    // Later reads past the end fail again but add no second marker; seek() clears the flag so the
    // end can be marked anew.
    if (m_drain_queued)
        return;
    m_drain_queued = true;
    if (has_video()) {
        m_video_packets.push(av_packet::drain_marker(m_decode.video_stream()));
        video_event.set();
    }
    if (has_audio()) {
        m_audio_packets.push(av_packet::drain_marker(m_decode.audio_stream()));
        audio_event.set();
    }
}

// An atomic maximum, as pictures and sound both raise the end. A failed exchange reloads `end` and
// the test runs again: from 60.0, raises to 60.02 and 60.05 leave 60.05 in either order.
void av_session::raise_end(double t)
{
    double end = m_end;
    while (t > end && !m_end.compare_exchange_weak(end, t)) {
    }
}

// Runs under the ring's lock, held by store_frame(). A frame that cannot be converted is not
// committed, and leaves the times and a waiting reanchor request untouched.
void av_session::commit_frame(av_frame& frame, double t)
{
    av_video_frame& entry = m_frames.next_entry();
    if (!m_decode.to_video_frame(frame, t, entry))
        return;
    m_frames.committed();
    m_last_video_time = t;
    raise_end(t);
    // The exchange lets a single frame answer the request. Asked for 20.0, a frame at 19.98
    // anchors the clock at 20.0 and one at 20.4 anchors it at 20.4.
    if (m_clock.reanchor_request.exchange(false)) {
        // The first frame after a seek: the clock runs on from the asked
        // position, which the frame shows.
        m_clock.anchor(std::max(t, m_clock.held_time.load()));
        m_clock.hold = false;
    }
}

void av_session::store_frame()
{
    const std::lock_guard guard(m_frames.lock());
    std::optional<av_frame> popped = m_video_frames.pop();
    if (!popped)
        return;
    av_frame& frame = *popped;
    // Skipping starts here, not in seek(), so frames decoded before the marker are not measured
    // against the new target. A held time of -1 means no frame is held.
    if (frame.kind == av_frame::kind_flush) {
        m_frames.flush();
        m_video_ended = false;
        m_video_skip_before = m_seek_target;
        m_held_frame = av_frame();
        m_held_time = -1;
        return;
    }
    const bool end = frame.kind == av_frame::kind_end;
    if (!end && frame->data[0] == nullptr)
        return;
    if (!end && m_video_decode_hook)
        m_video_decode_hook();
    const double t = end ? 0.0 : m_decode.video_frame_time(frame);
    // After a seek the frames from the key frame up to the asked position
    // are held back, only the latest kept: it is the one on screen at the
    // position. The first frame after the position (or the end of the
    // input, or timestamps that stop increasing) lets it through.
    constexpr double same_time = 0.001;
    // For a target of 10.0, frames at 9.96 and 10.00 are held in turn; 10.04 then commits 10.00
    // and itself. Two commits in one call fit because the flush emptied the ring and nothing was
    // committed since.
    if (m_video_skip_before >= 0) {
        if (!end && t <= m_video_skip_before + same_time && t > m_held_time) {
            m_held_frame = std::move(frame);
            m_held_time = t;
            return;
        }
        m_video_skip_before = -1;
        if (m_held_time >= 0)
            commit_frame(m_held_frame, m_held_time);
        m_held_frame = av_frame();
        m_held_time = -1;
    }
    if (end)
        m_video_ended = true;
    else
        commit_frame(frame, t);
}

// A clock that is stopped or held, or a skip after a seek, never counts as late, since the last
// committed time says nothing then. At 25 frames a second, late means more than 0.08 s behind.
bool av_session::video_late() const
{
    if (m_clock.state != av_clock::state_playing || m_clock.paused || m_clock.hold || m_video_skip_before >= 0)
        return false;
    return m_clock.time() - m_last_video_time > 2 * m_frame_period;
}

void av_session::decode_video(platform::event& read_event, std::stop_token closing)
{
    for (;;) {
        if (!has_video())
            return;
        // A flush marker goes ahead even when the ring is full. Otherwise a seek while paused
        // would wait for room that no playing frame makes.
        const bool flush_next = m_video_packets.front_is_flush();
        if (!flush_next && m_frames.count() == av_video_frames::size)
            return;
        if (closing.stop_requested())
            return;
        if (m_video_frames.empty() || flush_next) {
            if (m_video_packets.empty()) {
                read_event.set();
                return;
            }
            // Two frame periods behind: the frames nothing refers to go.
            // However far behind, B-frames that are references stay
            // (H.264 and HEVC pyramids refer to them): dropping them would
            // show the frames after them smeared up to the next key frame.
            m_decode.skip_unreferenced_frames(video_late());
            m_decode.decode(m_video_packets, m_video_frames);
        }
        store_frame();
    }
}

void av_session::decode_audio(audio_ring& output, audio_buffer& buffer, int rate, platform::event& read_event,
                              std::stop_token closing)
{
    for (;;) {
        if (!has_audio())
            return;
        const bool flush_next = m_audio_packets.front_is_flush();
        // Decoding goes on only with room for more than one second of sound; a flush needs no
        // room, as it empties the buffer.
        if (!flush_next && buffer.free_space() <= buffer.bytes_per_second)
            return;
        if (closing.stop_requested())
            return;
        if (flush_next || m_audio_frames.empty())
            m_decode.decode(m_audio_packets, m_audio_frames);
        std::optional<av_frame> popped = m_audio_frames.pop();
        if (!popped) {
            read_event.set();
            return;
        }
        av_frame& frame = *popped;
        // Sound from before the seek is dropped at all three places it can linger: the buffer, the
        // spectrum and the output ring.
        if (frame.kind == av_frame::kind_flush) {
            buffer.clear();
            m_spectrum.clear();
            output.reset();
            m_audio_skip_before = m_seek_target;
            continue;
        }
        if (frame->data[0] == nullptr || frame->linesize[0] <= 0)
            continue;
        if (sound_before_seek(frame))
            continue;
        m_decode.resample_into(frame, buffer, rate);
        // The end of the buffered sound is its start time plus its length: 352800 bytes at 176400
        // a second from 58.0 reach 60.0.
        if (buffer.bytes_per_second > 0)
            raise_end(static_cast<double>(buffer.used) / buffer.bytes_per_second + buffer.time);
    }
}

bool av_session::sound_before_seek(const av_frame& frame)
{
    if (m_audio_skip_before < 0 || frame->pts == AV_NOPTS_VALUE || frame->sample_rate <= 0)
        return false;
    // Judged by the frame's end: for a target of 10.0, 1024 samples at 48000 Hz from 9.97 end at
    // 9.991 and are dropped, while from 9.99 they end at 10.011 and are kept whole. The first kept
    // frame switches the test off.
    const double end = m_decode.audio_seconds(frame->pts) + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    if (end <= m_audio_skip_before)
        return true;
    m_audio_skip_before = -1;
    return false;
}

// Releases the file and the queued packets only. The decoder and the frame ring stay as long as
// the session, which other threads may still hold.
void av_session::close_input()
{
    m_format.close();
    m_file_kind = kind_closed;
    m_video_packets.clear();
    m_audio_packets.clear();
    m_start = 0;
    m_end = 0;
    m_last_video_time = 0;
}

int av_session::audio_sample_rate() const
{
    return m_decode.audio() != nullptr ? m_decode.audio()->sample_rate : 0;
}

av_media_info av_session::media_info() const
{
    av_media_info info;
    info.video_streams = m_decode.video_streams();
    info.audio_streams = m_decode.audio_streams();
    info.bit_rate = m_decode.bit_rate();
    info.has_audio = !info.audio_streams.empty();
    info.has_video = !info.video_streams.empty();
    // The decoder's own times, not m_end, which raise_end() may have moved further.
    info.start = m_decode.start();
    info.end = m_decode.end();
    info.display_size = m_decode.display_size();
    if (m_decode.video() != nullptr)
        info.video_size = {m_decode.video()->width, m_decode.video()->height};
    info.frame_rate = m_decode.video_frame_rate();
    return info;
}

platform::result<pix::image> av_session::capture_frame() const
{
    // Starts as a failure, which stands when the callback gets no entry. The picture is made
    // inside the callback, where the entry is at hand.
    platform::result<pix::image> made = platform::result<pix::image>::failure(ENODATA, "no video frame is shown");
    m_frames.with_shown_frame([&](const av_video_frame* entry) {
        if (entry != nullptr)
            made = m_decode.frame_to_image(entry->frame);
    });
    return made;
}

}  // namespace te
