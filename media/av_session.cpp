// media/av_session.cpp: opening, seeking, reading and decoding one file.
#include "media/av_session.h"

#include "media/audio_buffer.h"
#include "media/audio_ring.h"
#include "media/av_clock.h"
#include "metadata/file_type.h"
#include "platform/event.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>

namespace te {

av_session::av_session(av_clock& clock) : m_clock(clock) {}

bool av_session::open(const te::file_path& path, int start_seconds, bool play)
{
    const int video = m_clock.wanted_video_stream.exchange(-1);
    const int audio = m_clock.wanted_audio_stream.exchange(-1);
    const bool opened = m_format.open(path) && m_decode.open(m_format, /*software_only=*/true, video, audio);
    if (opened) {
        m_clock.paused = false;
        m_clock.state = av_clock::state_closed;
        m_clock.held_time = 0;
        m_clock.audio_time = 0;
        m_clock.stored_position = 0;
        m_clock.hold = false;
        m_clock.reanchor_request = false;
        m_clock.anchor(0);
        m_clock.state = play ? av_clock::state_playing : av_clock::state_paused;
        m_clock.set_media_path(path);
    }
    m_start = m_decode.start();
    m_end = m_decode.end();
    const double position = start_seconds;
    if (opened && position > m_start + 5 && position < m_end - 10 && m_end - m_start > 10)
        seek(position, false);
    m_format.scan_properties(m_properties);
    m_file_kind = static_cast<int>(te::file_type::find(path.str().c_str()).kind);
    m_video_packets.clear();
    m_audio_packets.clear();
    return opened;
}

void av_session::seek(double position, bool paused)
{
    if (std::abs(position - m_clock.held_time) < 0.1 && position >= 0.1)
        return;
    if (!m_format.seek(position, m_last_video_time))
        return;
    m_input_ended = false;
    const auto flush = [](av_queue<av_packet>& queue, int stream) {
        queue.clear();
        queue.push(av_packet::flush_marker(stream));
    };
    if (has_video())
        flush(m_video_packets, m_decode.video_stream());
    if (has_audio())
        flush(m_audio_packets, m_decode.audio_stream());
    m_clock.held_time = position;
    m_clock.hold = true;
    m_clock.reanchor_request = !has_audio() && !paused;
}

bool av_session::read_step(platform::event& video_event, platform::event& audio_event)
{
    for (;;) {
        const std::size_t videos = m_video_packets.size();
        const std::size_t audios = m_audio_packets.size();
        const bool want_audio = videos + audios <= max_queued_packets && has_audio() && audios < av_queue<av_packet>::hungry_below;
        const bool want_video = has_video() && videos < av_queue<av_packet>::hungry_below;
        if (!want_audio && !want_video)
            return true;
        av_packet packet;
        if (!m_format.read_packet(packet)) {
            m_input_ended = true;
            return false;
        }
        if (has_video() && packet->stream_index == m_decode.video_stream()) {
            m_video_packets.push(std::move(packet));
            video_event.set();
        } else if (has_audio() && packet->stream_index == m_decode.audio_stream()) {
            m_audio_packets.push(std::move(packet));
            audio_event.set();
        }
    }
}

void av_session::raise_end(double t)
{
    double end = m_end;
    while (t > end && !m_end.compare_exchange_weak(end, t)) {
    }
}

void av_session::store_frame()
{
    const std::lock_guard guard(m_frames.lock());
    av_frame frame;
    if (!m_video_frames.pop(frame))
        return;
    if (frame.kind == av_frame::kind_flush) {
        m_frames.flush();
        return;
    }
    av_video_frame& entry = m_frames.next_entry();
    if (!m_decode.to_video_frame(frame, entry))
        return;
    m_frames.committed();
    const double t = entry.time;
    m_last_video_time = t;
    raise_end(t);
    if (m_clock.reanchor_request.exchange(false)) {
        m_clock.anchor(t);
        m_clock.hold = false;
    }
}

void av_session::decode_video(platform::event& read_event, std::stop_token closing)
{
    for (;;) {
        if (!has_video())
            return;
        const bool flush_next = m_video_packets.front_is_flush();
        if (!flush_next && m_frames.count() == av_video_frames::size)
            return;
        if (closing.stop_requested())
            return;
        if (m_video_frames.empty() || flush_next)
            m_decode.decode(m_video_packets, m_video_frames);
        store_frame();
        if (m_video_packets.empty()) {
            read_event.set();
            return;
        }
    }
}

void av_session::decode_audio(audio_ring& output, audio_buffer& buffer, int rate, platform::event& read_event,
                              std::stop_token closing)
{
    for (;;) {
        if (!has_audio())
            return;
        const bool flush_next = m_audio_packets.front_is_flush();
        if (!flush_next && buffer.free_space() <= buffer.bytes_per_second)
            return;
        if (closing.stop_requested())
            return;
        if (flush_next || m_audio_frames.empty())
            m_decode.decode(m_audio_packets, m_audio_frames);
        av_frame frame;
        if (!m_audio_frames.pop(frame)) {
            read_event.set();
            return;
        }
        if (frame.kind == av_frame::kind_flush) {
            buffer.clear();
            m_spectrum.clear();
            output.reset();
            continue;
        }
        if (frame->data[0] == nullptr || frame->linesize[0] <= 0)
            continue;
        m_decode.resample_into(frame, buffer, rate);
        if (buffer.bytes_per_second > 0)
            raise_end(static_cast<double>(buffer.used) / buffer.bytes_per_second + buffer.time);
    }
}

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
    info.start = m_decode.start();
    info.end = m_decode.end();
    info.display_size = m_decode.display_size();
    if (m_decode.video() != nullptr)
        info.video_size = {m_decode.video()->width, m_decode.video()->height};
    return info;
}

bool av_session::capture_frame(pix::image& out) const
{
    bool made = false;
    m_frames.with_shown_frame([&](const av_video_frame* entry) {
        if (entry != nullptr)
            made = m_decode.frame_to_image(entry->frame, out);
    });
    return made;
}

}  // namespace te
