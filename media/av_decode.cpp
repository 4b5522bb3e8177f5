// media/av_decode.cpp: opening the decoders of a media file, decoding
// packet queues into frame queues, and grabbing one frame as a surface.
#include "media/av_decode.h"

#include "foundation/error_log.h"
#include "foundation/text.h"
#include "media/audio_buffer.h"
#include "media/av_format.h"
#include "media/av_video_frames.h"
#include "media/ffmpeg_library.h"
#include "media/jpeg_encoder.h"
#include "media/surface_transform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace te {

namespace {

// Opens at most one video and one audio decoder for a media file and turns compressed packets into
// frames, surfaces, JPEG pictures or stereo sound. Opening picks the video stream first, then a
// related audio stream, and then works out the time span from the streams chosen. Playback goes
// through the queue-based decode path, where marker packets travel in order with the data; the two
// grab operations read packets from the format themselves. The scaler, the decoder contexts and
// the timestamp trackers persist between calls, so each grab seeks and then flushes the video
// decoder before it feeds packets.
constexpr const char* frame_image_place =
    "class platform::result<class pix::image> __thiscall av_decode::frame_to_image(const class av_frame &) const";

// The grab operations give up after this many packets.
constexpr int max_grab_packets = 1024;
// Decoded frames turned into pictures are JPEGs of this quality.
constexpr int frame_jpeg_quality = 75;
// Rounds of "send refused until frames are received" before a packet is dropped.
constexpr int max_send_rounds = 64;

using surface_result = platform::result<pix::surface>;

// The failure of a grab that found no frame to give, or was stopped.
surface_result no_frame(const std::stop_token& stop)
{
    // Tested first, so a grab that was cancelled reports ECANCELED even when it had also found no
    // frame.
    if (stop.stop_requested())
        return surface_result::failure(ECANCELED, "the frame grab was stopped");
    return surface_result::failure(ENODATA, "no video frame came");
}

// The failure of a seek to the frame to grab.
surface_result not_sought()
{
    return surface_result::failure(EIO, "FFmpeg cannot seek to the frame");
}

// The stream `wanted` when it is a stream of `type`, else -1.
int requested(const AVFormatContext* context, int wanted, AVMediaType type)
{
    // The negative test must come before the cast, since -1 as an unsigned number would be huge. A
    // result of -1 passed on to av_find_best_stream means automatic choice, so a bad index falls
    // back to FFmpeg's pick instead of failing the open.
    if (wanted < 0 || static_cast<unsigned>(wanted) >= context->nb_streams)
        return -1;
    const AVCodecParameters* p = context->streams[wanted]->codecpar;
    return p != nullptr && p->codec_type == type ? wanted : -1;
}

// Multiplies by the numerator in 64 bits before dividing as a double: timestamp 180000 in base
// 1/90000 gives 2.0 seconds. A missing timestamp counts as 0, because AV_NOPTS_VALUE is the
// smallest 64-bit number and would otherwise become a time far in the past.
double seconds(std::int64_t timestamp, AVRational base)
{
    if (timestamp == AV_NOPTS_VALUE)
        return 0;
    return static_cast<double>(timestamp * base.num) / base.den;
}

// A decoder context for stream `index` with `codec`; null when it cannot be made.
AVCodecContext* make_context(const AVFormatContext* context, int index, const AVCodec* codec)
{
    AVCodecContext* c = ff::avcodec_alloc_context3(codec);
    if (c == nullptr)
        return nullptr;
    // Copies the stream's parameters, such as size, sample rate and extradata, into the context;
    // many decoders cannot open without them. On success the caller owns the context and must free
    // it.
    if (ff::avcodec_parameters_to_context(c, context->streams[index]->codecpar) < 0) {
        ff::avcodec_free_context(&c);
        return nullptr;
    }
    c->workaround_bugs = FF_BUG_AUTODETECT;
    return c;
}

// The hardware format when the decoder offers it, else its first software one.
AVPixelFormat pick_hw_format(AVCodecContext*, const AVPixelFormat* offered)
{
    // FFmpeg ends the offered list with AV_PIX_FMT_NONE, which is what stops this loop.
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f)
        if (*f == AV_PIX_FMT_VAAPI)
            return *f;
    return offered[0];
}

// A hardware frame replaced by a copy in memory, keeping its timestamps;
// unchanged when it cannot be downloaded.
void download_hw_frame(av_frame& frame)
{
    // A frame that lives in ordinary memory has no hardware frames context and passes through
    // untouched, so callers can run this on every frame without asking which kind of decoder made
    // it.
    if (frame->hw_frames_ctx == nullptr)
        return;
    av_frame copy;
    if (ff::av_hwframe_transfer_data(copy.get(), frame.get(), 0) < 0)
        return;
    // The transfer fills in the picture but not the timestamps or our own kind, so these are
    // carried over by hand before the copy replaces the original. Without them the frame would
    // lose its place in time.
    copy->pts = frame->pts;
    copy->pkt_dts = frame->pkt_dts;
    copy.kind = frame.kind;
    frame = std::move(copy);
}

// Gives `decoder` the VA-API device (made into `device`), so that it
// decodes on it where the device takes the stream's codec; without a
// device it stays in software and the log says so.
void use_hw_device(AVCodecContext* decoder, AVBufferRef*& device)
{
    if (ff::av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) != 0) {
        // hardware() reports a device by this pointer being non-null, so it has to be null after a
        // failure.
        device = nullptr;
        te::log_line(no_hw_device_line);
        return;
    }
    // The decoder gets a reference of its own, released with its context, while `device` stays
    // with the caller until close() drops it. Both this and get_format must be set before
    // avcodec_open2.
    decoder->hw_device_ctx = ff::av_buffer_ref(device);
    decoder->get_format = pick_hw_format;
}

// The start of stream `index` in seconds; none when there is no such
// stream or it does not say (a WAV, raw AAC or MP3 stream often does not).
std::optional<double> stream_start(const AVFormatContext* context, int index)
{
    if (index < 0)
        return std::nullopt;
    const AVStream* s = context->streams[index];
    if (s->start_time == AV_NOPTS_VALUE)
        return std::nullopt;
    return seconds(s->start_time, s->time_base);
}

// The earlier start of the two streams, else the container's; none when
// neither says.
std::optional<double> media_start(const AVFormatContext* context, int video, int audio)
{
    // With video starting at 0.08 s and audio at 0.0 s the result is 0.0. When only one stream
    // states a start, that one counts alone, and the container is asked only when both are silent.
    const std::optional<double> v = stream_start(context, video);
    const std::optional<double> a = stream_start(context, audio);
    if (v && a)
        return std::min(*v, *a);
    if (v || a)
        return v ? v : a;
    // Container times count in microseconds (AV_TIME_BASE), unlike stream times, which need their
    // stream's time base.
    if (context->start_time != AV_NOPTS_VALUE)
        return static_cast<double>(context->start_time) * 0.000001;
    return std::nullopt;
}

// An unknown length counts as 0, which lets it lose against any known length in the maximum that
// read_span takes.
double stream_duration(const AVFormatContext* context, int index)
{
    if (index < 0)
        return 0;
    const AVStream* s = context->streams[index];
    return s->duration == AV_NOPTS_VALUE ? 0 : seconds(s->duration, s->time_base);
}

// The quarter turns clockwise (0..3) that show stream `index` upright, from
// its display matrix; 0 without one or for an angle that is no quarter turn.
int stream_quarter_turns(const AVFormatContext* context, int index)
{
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        ff::av_stream_get_side_data(context->streams[index], AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix == nullptr)
        return 0;
    const double anticlockwise = ff::av_display_rotation_get(matrix);
    // The angle is NaN for a matrix that cannot be inverted, and rounding NaN to an integer has no
    // defined result.
    if (!std::isfinite(anticlockwise))
        return 0;
    // FFmpeg gives the angle anticlockwise, hence the minus sign: -90 becomes 1 quarter turn
    // clockwise, and 90 becomes -1, which the last line wraps to 3. An angle more than one degree
    // off a quarter turn is refused: 45 rounds to -1 quarter, is 45 degrees away from it, and
    // gives 0.
    const long quarters = std::lround(-anticlockwise / 90.0);
    if (std::abs(-anticlockwise - quarters * 90.0) > 1.0)
        return 0;
    // The remainder of a negative number is negative or zero in C++, so 4 is added and the
    // remainder taken again to land in 0..3.
    return static_cast<int>(((quarters % 4) + 4) % 4);
}

}  // namespace

// The fallback of 25/1 means the result can be used as a divisor, unlike stream_frames_per_second,
// which answers 0 so that the caller can tell an unknown rate.
AVRational stream_frame_rate(const AVStream* stream)
{
    if (stream == nullptr || stream->avg_frame_rate.num == 0 || stream->avg_frame_rate.den == 0)
        return {25, 1};
    return stream->avg_frame_rate;
}

double stream_frames_per_second(const AVStream* stream)
{
    if (stream == nullptr)
        return 0;
    // The average rate is tried first. For 30000/1001 the result is about 29.97; a rate with a
    // zero or negative part is passed over.
    for (const AVRational rate : {stream->avg_frame_rate, stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0)
            return static_cast<double>(rate.num) / rate.den;
    return 0;
}

av_decode::~av_decode()
{
    close();
}

// Puts the stream facts back to their unopened state. It is separate from close() so that the
// facts survive a close, and open() runs it before it can fail, so facts of an earlier file never
// remain after a failed open.
void av_decode::reset_facts()
{
    m_video_stream = -1;
    m_audio_stream = -1;
    m_bit_rate = 0;
    m_video_streams.clear();
    m_audio_streams.clear();
    m_start = 0;
    m_start_known = false;
    m_end = 0;
    m_video_time_base = {1, 1000000};
    m_audio_time_base = {1, 1000000};
    m_video_quarter_turns = 0;
    m_video_frame_rate = 0;
}

// The order of the steps matters: open_audio uses the video stream chosen by open_video, and
// read_span needs both stream indexes. A failed video open is no failure here, since a file with
// sound alone still counts as open.
platform::result<void> av_decode::open(const av_format& format, bool software_only, int video_index,
                                       int audio_index, decode_threads threads)
{
    close();
    reset_facts();
    const AVFormatContext* context = format.context;
    if (context == nullptr)
        return platform::result<void>::failure(EBADF, "no file is open");
    (void)open_video(format, software_only, requested(context, video_index, AVMEDIA_TYPE_VIDEO), threads);
    open_audio(format, requested(context, audio_index, AVMEDIA_TYPE_AUDIO));
    m_bit_rate = static_cast<std::int32_t>(static_cast<std::uint32_t>(context->bit_rate & 0xFFFFFFFF));
    read_span(format);
    list_streams(format);
    if (!is_open())
        return platform::result<void>::failure(ENOENT, "none of the file's streams can be decoded");
    return {};
}

// Returns early with m_video_stream still at -1 when no usable stream or context is found. Once a
// context exists the stream's facts are recorded even if avcodec_open2 fails, so m_video_open, not
// the stream index, tells whether video decodes.
bool av_decode::open_video(const av_format& format, bool software_only, int wanted, decode_threads threads)
{
    const AVFormatContext* context = format.context;
    const AVCodec* codec = nullptr;
    const int v = ff::av_find_best_stream(format.context, AVMEDIA_TYPE_VIDEO, wanted, -1, &codec, 0);
    if (v < 0 || codec == nullptr || context->streams[v]->codecpar == nullptr)
        return false;
    m_video = make_context(context, v, codec);
    if (m_video == nullptr)
        return false;
    if (!software_only)
        use_hw_device(m_video, m_hw_device);
    // 0 lets FFmpeg count the cores this process may run on; frames and
    // slices both, as ffplay decodes.
    m_video->thread_count = threads == decode_threads::automatic ? 0 : 1;
    // Thread count and type are read when the codec opens, so they must be set before
    // avcodec_open2.
    m_video->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_video_open = ff::avcodec_open2(m_video, codec, nullptr) == 0;
    m_video_time_base = context->streams[v]->time_base;
    m_video_quarter_turns = stream_quarter_turns(context, v);
    m_video_frame_rate = stream_frames_per_second(context->streams[v]);
    m_video_stream = v;
    return m_video_open;
}

void av_decode::open_audio(const av_format& format, int wanted)
{
    const AVFormatContext* context = format.context;
    const AVCodec* codec = nullptr;
    // The video stream is passed as the related stream, so FFmpeg prefers sound from the same
    // program when the container holds several. At -1, with no video, there is no such preference.
    const int a = ff::av_find_best_stream(format.context, AVMEDIA_TYPE_AUDIO, wanted, m_video_stream, &codec, 0);
    if (a < 0 || codec == nullptr || context->streams[a]->codecpar == nullptr)
        return;
    m_audio = make_context(context, a, codec);
    if (m_audio == nullptr)
        return;
    m_audio->request_sample_fmt = AV_SAMPLE_FMT_S16;  // a request a decoder may ignore
    m_audio_open = ff::avcodec_open2(m_audio, codec, nullptr) == 0;
    m_audio_time_base = context->streams[a]->time_base;
    m_audio_stream = a;
}

void av_decode::read_span(const av_format& format)
{
    const AVFormatContext* context = format.context;
    // Without a start time anywhere, the media starts at 0 until its first
    // packet says otherwise (take_first_timestamp): a start made up far
    // from the timestamps would shift the end past the last sound.
    const std::optional<double> start = media_start(context, m_video_stream, m_audio_stream);
    m_start_known = start.has_value();
    m_start = start.value_or(0);
    // Container duration is in microseconds: 90500000 becomes 90.5 s.
    const double container = context->duration == AV_NOPTS_VALUE ? 0 : static_cast<double>(context->duration) * 0.000001;
    // The longest of the three lengths wins, so the span covers a sound track that outlasts the
    // picture. With lengths 60.0, 60.5 and 0 and a start of 1.4 the end is 61.9.
    m_end = std::max({stream_duration(context, m_video_stream), stream_duration(context, m_audio_stream), container}) + m_start;
}

// Shifts the whole span and keeps its length: a span of 0 to 60 whose first packet is at 10
// becomes 10 to 70. The end must be moved before m_start is overwritten. Only the first finite
// time counts, as it sets m_start_known.
void av_decode::take_first_timestamp(double seconds)
{
    if (m_start_known || !std::isfinite(seconds))
        return;
    m_end += seconds - m_start;
    m_start = seconds;
    m_start_known = true;
}

void av_decode::list_streams(const av_format& format)
{
    const AVFormatContext* context = format.context;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        if (s->codecpar == nullptr)
            continue;
        std::string title;
        const AVDictionaryEntry* entry = nullptr;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this walks all the
        // stream's tags, each call resuming after `entry`. If several keys match "title", the last
        // one wins.
        while ((entry = ff::av_dict_get(s->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            if (str::icmp(entry->key, "title") == 0)
                title = entry->value != nullptr ? entry->value : "";
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            m_video_streams.push_back({static_cast<int>(i), title});
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_audio_streams.push_back({static_cast<int>(i), title});
    }
}

// Can be called repeatedly and on an object that was never opened, since each pointer is tested
// and ends up null. The trackers are reset as well, so timestamps of one file do not influence the
// next.
void av_decode::close()
{
    m_video_open = false;
    m_audio_open = false;
    // A decoder that never opened anything holds nothing of FFmpeg's and
    // must not load its libraries to free it.
    if (m_scaler)
        ff::sws_freeContext(m_scaler);
    m_scaler = nullptr;
    if (m_resampler)
        ff::swr_free(&m_resampler);
    m_resampler_rate = 0;
    if (m_video)
        ff::avcodec_free_context(&m_video);
    if (m_audio)
        ff::avcodec_free_context(&m_audio);
    if (m_hw_device)
        ff::av_buffer_unref(&m_hw_device);
    m_video_timestamps.reset();
    m_audio_timestamps.reset();
}

// Moves out every frame the decoder has ready, until it asks for more input, reaches its end or
// fails. Each frame is tagged with `kind` and brought into memory before it is queued, so readers
// of the queue do not handle hardware frames.
void av_decode::receive_frames(AVCodecContext* decoder, int kind, av_queue<av_frame>& frames)
{
    for (;;) {
        av_frame frame;
        if (ff::avcodec_receive_frame(decoder, frame.get()) != 0)
            return;
        frame.kind = kind;
        download_hw_frame(frame);
        frames.push(std::move(frame));
    }
}

// Handles one packet per call and returns at once when the queue gives none. Markers are routed by
// stream index like data, so a marker must carry the index of the stream it is meant for or it is
// dropped.
void av_decode::decode(av_queue<av_packet>& packets, av_queue<av_frame>& frames)
{
    const std::optional<av_packet> popped = packets.pop();
    if (!popped)
        return;
    const av_packet& packet = *popped;
    AVCodecContext* decoder = packet->stream_index == m_video_stream   ? m_video
                              : packet->stream_index == m_audio_stream ? m_audio
                                                                       : nullptr;
    if (decoder == nullptr)
        return;
    // The stale frames are removed first, then the decoder is reset, and the marker is queued
    // last. A reader that meets the marker therefore knows that whatever follows it was decoded
    // after the flush.
    if (packet.kind == av_packet::kind_flush) {
        {
            const std::lock_guard hold(frames.lock);
            frames.clear();
        }
        ff::avcodec_flush_buffers(decoder);
        av_frame marker;
        marker.kind = av_frame::kind_flush;
        frames.push(std::move(marker));
        return;
    }
    if (packet.kind == av_packet::kind_drain) {
        // A null packet puts the decoder into draining mode, where it gives out frames held back
        // for reordering or by frame threads. The end marker is queued even when the decoder
        // refuses, so a reader waiting for the end still gets it.
        if (ff::avcodec_send_packet(decoder, nullptr) == 0)
            receive_frames(decoder, av_frame::kind_data, frames);
        av_frame marker;
        marker.kind = av_frame::kind_end;
        frames.push(std::move(marker));
        return;
    }
    // FFmpeg takes a packet without data as the signal to drain, after which the decoder would
    // refuse further input until flushed.
    if (packet->data == nullptr)
        return;
    int result = ff::avcodec_send_packet(decoder, packet.get());
    // EAGAIN means the packet was not taken, so the same packet is sent again once frames have
    // been received. Any other error ends the loop at once and the packet is dropped.
    for (int round = 0; result == AVERROR(EAGAIN) && round < max_send_rounds; ++round) {
        receive_frames(decoder, packet.kind, frames);  // the decoder's output is full: empty it first
        result = ff::avcodec_send_packet(decoder, packet.get());
    }
    if (result == 0)
        receive_frames(decoder, packet.kind, frames);
}

// Returns the frame as a BGRA surface with the pixel aspect and rotation applied. It reuses
// m_scaler, so two threads must not run it on the same object.
platform::result<pix::surface> av_decode::scale_into(const AVFrame* frame, pix::sizei largest, double time)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->data[0] == nullptr)
        return surface_result::failure(EINVAL, "the video frame holds no picture");
    // Fitted as shown: the pixel aspect applied, then the turn of the
    // display matrix (the box turned with it, the picture turned last).
    const AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : sample_aspect_ratio();
    const pix::sizei shown = shown_size({frame->width, frame->height}, sar);
    const bool sideways = m_video_quarter_turns % 2 != 0;
    // For a quarter or three-quarter turn the box is swapped before fitting. A 1920x1080 frame to
    // be turned once into a 90x160 box is fitted into 160x90, scaled to that, and the turn then
    // yields 90x160.
    const pix::sizei box = sideways ? pix::sizei{largest.cy, largest.cx} : largest;
    const pix::sizei target = pix::sizei::scale_to_fit(shown, box, false);
    if (target.cx <= 0 || target.cy <= 0)
        return surface_result::failure(EINVAL, "the video frame fits no picture");
    // Gives back the same context while sizes and format stay the same; otherwise it frees the old
    // one and makes a new one. The result must therefore always replace m_scaler, as the old
    // pointer may be dead.
    m_scaler = ff::sws_getCachedContext(m_scaler, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), target.cx, target.cy,
                                        AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    pix::surface scaled;
    if (m_scaler == nullptr || !scaled.allocate(target.cx, target.cy, false))
        return surface_result::failure(ENOMEM, "the video frame cannot be scaled");
    std::uint8_t* const planes[1] = {scaled.pixels.data()};
    const int strides[1] = {scaled.stride};
    if (ff::sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != target.cy)
        return surface_result::failure(EIO, "libswscale did not scale every row of the video frame");
    if (m_video_quarter_turns != 0)
        scaled = pix::turn_quarters(scaled, m_video_quarter_turns);
    if (!scaled.is_valid())
        return surface_result::failure(ENOMEM, "the video frame cannot be turned");
    scaled.time = time;
    return scaled;
}

// Sends one packet and takes at most one frame. Packets before the wanted time still have to pass
// through here, because later frames are decoded from earlier ones; their frames are simply not
// returned.
std::optional<pix::surface> av_decode::frame_at(AVCodecContext* decoder, const av_packet& packet, double time,
                                                pix::sizei largest)
{
    if (decoder == nullptr || ff::avcodec_send_packet(decoder, packet.get()) != 0)
        return std::nullopt;
    av_frame frame;
    if (ff::avcodec_receive_frame(decoder, frame.get()) != 0)
        return std::nullopt;
    const std::int64_t best = m_video_timestamps.best(frame->pts, frame->pkt_dts);
    double t = video_seconds(best == timestamp_tracker::none ? 0 : best);
    if (frame->repeat_pict != 0)
        t += 0.04;
    // For a `time` of 12.0 s, frames from 11.9 s to 13.0 s are accepted. The check comes before
    // the download and the scaling, so rejected frames cost only their decoding.
    if (t < time - 0.1 || t > time + 1.0)
        return std::nullopt;
    download_hw_frame(frame);
    surface_result scaled = scale_into(frame.get(), largest, t);
    if (!scaled)
        return std::nullopt;
    return std::move(*scaled);
}

platform::result<pix::surface> av_decode::grab_frame(av_format& format, pix::sizei largest, int numerator,
                                                     int denominator, std::stop_token stop)
{
    if (!m_video_open)
        return surface_result::failure(ENOENT, "the file has no video stream that decodes");
    // The target on the media's own time line: the fraction of the duration
    // after the first timestamp; the first frame when the duration is unknown.
    const double duration = m_end - m_start;
    const bool known = duration > 0 && std::isfinite(duration);
    // The denominator is tested before the division, and clamping keeps the target within the
    // span. With 30 / 100 of a span from 1.4 to 101.4 s the fraction is 0.3 and the target 31.4 s.
    const double fraction = known && denominator > 0 ? std::clamp(numerator, 0, denominator) / double(denominator) : 0;
    const double target = fraction * (known ? duration : 0) + m_start;
    // A decoder kept open between grabs (the preview thread's) has read on
    // past the last target and may still hold frames from there: seek even
    // to the start, and drop what the decoder holds.
    if (!format.seek(target) && fraction > 0)
        return not_sought();
    ff::avcodec_flush_buffers(m_video);
    // The first frame at or after the target; a clip that ends before it
    // (a single frame, a target past the last one) gives its last frame.
    av_frame last;
    // Says whether the frame is the one wanted. If it is too early, it is moved into `last`,
    // leaving `frame` without its picture, so callers may use `frame` only after a true result. A
    // frame without a timestamp is accepted, since it cannot be compared.
    const auto reached = [&](av_frame& frame) {
        if (frame->pts == AV_NOPTS_VALUE || video_seconds(frame->pts) >= target)
            return true;
        last = std::move(frame);
        return false;
    };
    const auto scaled = [&](av_frame& frame) {
        download_hw_frame(frame);
        return scale_into(frame.get(), largest, 0);
    };
    // The limit counts every pass, including packets of other streams and failed reads, so a file
    // with little video among much sound may reach it after few video frames.
    for (int i = 0; i < max_grab_packets && !stop.stop_requested() && !format.at_end(); ++i) {
        const platform::result<av_packet> packet = format.read_packet();
        if (!packet || (*packet)->stream_index != m_video_stream)
            continue;
        if (ff::avcodec_send_packet(m_video, packet->get()) != 0)
            continue;
        av_frame frame;
        if (ff::avcodec_receive_frame(m_video, frame.get()) == 0 && reached(frame))
            return scaled(frame);
    }
    if (stop.stop_requested())
        return no_frame(stop);
    // What the decoder still holds at the end of the input.
    std::optional<pix::surface> found;
    // Only a file read to its end is drained; when the packet limit stopped the loop, the best
    // earlier frame is used instead. A frame that fails to scale does not end this loop, which
    // goes on to the next one.
    if (format.at_end() && ff::avcodec_send_packet(m_video, nullptr) == 0) {
        for (av_frame frame; !found && ff::avcodec_receive_frame(m_video, frame.get()) == 0; frame = av_frame())
            if (reached(frame))
                if (surface_result s = scaled(frame))
                    found = std::move(*s);
        // Leaves draining mode, so the same decoder accepts packets again at the next grab.
        ff::avcodec_flush_buffers(m_video);
    }
    if (found)
        return std::move(*found);
    // `last` has a picture only if some frame came before the target; without one there is nothing
    // to fall back on.
    if (last->data[0] == nullptr)
        return no_frame(stop);
    return scaled(last);
}

platform::result<pix::surface> av_decode::grab_frame_synced(av_format& format, pix::sizei largest, int numerator,
                                                            int denominator, std::stop_token stop)
{
    if (!m_video_open)
        return surface_result::failure(ENOENT, "the file has no video stream that decodes");
    if (!m_audio_open)
        return grab_frame(format, largest, numerator, denominator, stop);
    // A denominator of zero or less, or a negative numerator, means the start. The std::max below
    // keeps the division valid in that case.
    int m = denominator <= 0 || numerator < 0 ? 0 : std::min(numerator, denominator);
    if (m < 5)
        m = 0;
    // Rounds the offset down to whole seconds: 33 / 100 of 61.5 s is 20.295, so the seek goes 20 s
    // past the start.
    const double target = std::floor(m * (m_end - m_start) / std::max(denominator, 1)) + m_start;
    if (!format.seek(target))
        return not_sought();
    ff::avcodec_flush_buffers(m_video);
    av_queue<av_packet> waiting;
    // Holds the time of the first audio packet after the seek; below zero means none was seen yet.
    // Until then video packets wait in `waiting`, because there is no time to compare their frames
    // with.
    double anchor = -1.0;
    for (int i = 0; i < max_grab_packets && !stop.stop_requested() && !format.at_end(); ++i) {
        platform::result<av_packet> packet = format.read_packet();
        if (!packet)
            continue;
        if ((*packet)->stream_index == m_video_stream) {
            if (anchor < 0)
                waiting.push(std::move(*packet));
            else if (std::optional<pix::surface> frame = frame_at(m_video, *packet, anchor, largest))
                return std::move(*frame);
        } else if ((*packet)->stream_index == m_audio_stream && anchor < 0) {
            anchor = audio_seconds((*packet)->pts);
        }
        if (anchor < 0)
            continue;
        // Runs in the same pass that found the anchor, so the held packets reach the decoder in
        // their original order and before any newer video packet is read.
        while (const std::optional<av_packet> queued = waiting.pop())
            if (std::optional<pix::surface> frame = frame_at(m_video, *queued, anchor, largest))
                return std::move(*frame);
    }
    return no_frame(stop);
}

// Makes and frees a scaler of its own instead of using m_scaler, which lets it stay const. The
// frame keeps its stored size: neither pixel aspect nor display rotation is applied, unlike in
// scale_into.
platform::result<pix::image> av_decode::frame_to_image(const av_frame& frame) const
{
    using outcome = platform::result<pix::image>;
    const AVFrame* f = frame.get();
    if (f->width <= 0 || f->height <= 0 || f->data[0] == nullptr)
        return outcome::failure(EINVAL, "the video frame holds no picture");
    SwsContext* scaler = ff::sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                        f->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return outcome::failure(EINVAL, "libswscale cannot convert the video frame");
    pix::surface rows;
    const bool scaled = rows.allocate(f->width, f->height, false)
                        && [&] {
                               std::uint8_t* const planes[1] = {rows.pixels.data()};
                               const int strides[1] = {rows.stride};
                               return ff::sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides) ==
                                      f->height;
                           }();
    // Freed before the result is examined, so failure and success both release the scaler.
    ff::sws_freeContext(scaler);
    if (!scaled)
        return outcome::failure(EIO, "the video frame cannot be converted");
    te::blob bytes;
    // Encoder exceptions are caught and logged here, so callers get them as a failed result like
    // the other errors.
    try {
        pix::jpeg_encoder encoder;
        bytes = encoder.encode(rows.width, rows.height, rows.stride, rows.pixels.data(), frame_jpeg_quality);
    } catch (const std::exception& e) {
        te::log_exception(frame_image_place, e);
        return outcome::failure(EIO, e.what());
    }
    if (bytes.size() == 0)
        return outcome::failure(EIO, "the video frame cannot be encoded");
    return pix::image(std::move(bytes), static_cast<std::uint32_t>(rows.width), static_cast<std::uint32_t>(rows.height),
                      pix::format_jpeg);
}

double av_decode::video_frame_time(const av_frame& frame)
{
    const std::int64_t best = m_video_timestamps.best(frame->pts, frame->pkt_dts);
    return video_seconds(best == timestamp_tracker::none ? 0 : best);
}

platform::result<void> av_decode::to_video_frame(av_frame& frame, double time, av_video_frame& entry)
{
    if (!is_open() || m_video == nullptr || frame->data[0] == nullptr)
        return platform::result<void>::failure(EINVAL, "no video decoder is open, or the frame holds no picture");
    // Held for all the writes, so a thread that takes the same lock never sees the new size with
    // the old frame. The size and format are read before the move, which takes the picture out of
    // `frame`.
    const std::lock_guard hold(entry.lock);
    entry.width = frame->width;
    entry.height = frame->height;
    entry.format = frame->format;
    entry.time = time;
    entry.frame = std::move(frame);
    return {};
}

void av_decode::resample_into(const av_frame& frame, audio_buffer& buffer, int rate)
{
    if (!is_open() || m_audio == nullptr || frame->data[0] == nullptr || frame->nb_samples <= 0 || rate <= 0)
        return;
    // The resampler is kept between frames because it carries filter state across them; it is
    // rebuilt only when there is none yet or the output rate changes.
    if (m_resampler == nullptr || m_resampler_rate != rate) {
        ff::swr_free(&m_resampler);
        AVChannelLayout in{};
        // Some frames do not state a channel layout; then the default layout for the decoder's
        // channel count is used, with at least one channel.
        if (frame->ch_layout.nb_channels > 0)
            ff::av_channel_layout_copy(&in, &frame->ch_layout);
        else
            ff::av_channel_layout_default(&in, std::max(m_audio->ch_layout.nb_channels, 1));
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const int made = ff::swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, rate, &in,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                             nullptr);
        // A copied layout may own memory for custom channel maps, so it is released on success and
        // failure alike.
        ff::av_channel_layout_uninit(&in);
        if (made < 0 || ff::swr_init(m_resampler) < 0) {
            ff::swr_free(&m_resampler);
            return;  // the next frame tries again
        }
        m_resampler_rate = rate;
    }
    const std::int64_t best = m_audio_timestamps.best(frame->pts, frame->pkt_dts);
    const double t = audio_seconds(best == timestamp_tracker::none ? 0 : best);
    std::uint8_t* out[1] = {buffer.bytes.data() + buffer.used};
    // One stereo sample of 16 bits takes 2 x 2 = 4 bytes, and libswresample counts room in samples
    // per channel, not bytes.
    const int room = buffer.free_space() / 4;
    const int n = ff::swr_convert(m_resampler, out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                              frame->nb_samples);
    if (n <= 0)
        return;
    // buffer.time is the time of the buffer's first byte, so the sound already in it is
    // subtracted. With 17640 bytes used at 176400 bytes a second and a frame at 5.0 s, it becomes
    // 4.9 s. This must happen before `used` grows.
    if (buffer.bytes_per_second > 0)
        buffer.time = t - static_cast<double>(buffer.used) / buffer.bytes_per_second;
    buffer.used += n * 4;
}

void av_decode::skip_unreferenced_frames(bool skip)
{
    if (m_video != nullptr)
        m_video->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
}

int av_decode::video_threads() const
{
    if (!m_video_open || m_video == nullptr)
        return 0;
    // FFmpeg leaves active_thread_type at 0 when the codec does not thread, whatever count was
    // requested.
    return m_video->active_thread_type == 0 ? 1 : m_video->thread_count;
}

double av_decode::video_seconds(std::int64_t timestamp) const
{
    return seconds(timestamp, m_video_time_base);
}

double av_decode::audio_seconds(std::int64_t timestamp) const
{
    return seconds(timestamp, m_audio_time_base);
}

AVRational av_decode::sample_aspect_ratio() const
{
    // FFmpeg marks an unknown ratio with a numerator of 0; treating it as square leaves the
    // picture's size unchanged.
    if (m_video == nullptr || m_video->sample_aspect_ratio.num == 0 || m_video->sample_aspect_ratio.den == 0)
        return {1, 1};
    return m_video->sample_aspect_ratio;
}

pix::sizei av_decode::display_size() const
{
    if (m_video == nullptr)
        return {0, 0};
    return shown_size({m_video->width, m_video->height}, sample_aspect_ratio());
}

pix::sizei shown_size(pix::sizei stored, AVRational sar)
{
    // Testing for zero and negative parts here also protects the division below.
    if (sar.num <= 0 || sar.den <= 0 || sar.num == sar.den)
        return stored;
    // The height scaled by den / num, rounded, in 64 bits.
    const std::int64_t scaled = (std::int64_t{stored.cy} * sar.den + sar.num / 2) / sar.num;
    // For 720x576 at 16:15 the height becomes (576 x 15 + 8) / 16 = 540, giving 720x540. The clamp
    // keeps at least one row and stays within the range of int for extreme ratios.
    return {stored.cx, static_cast<int>(std::clamp<std::int64_t>(scaled, 1, INT32_MAX))};
}

}  // namespace te
