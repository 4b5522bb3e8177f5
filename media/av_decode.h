// media/av_decode.h: the decoders of an opened media file (FFmpeg's
// libavcodec): one video and one audio decoder, the frame grab that makes
// thumbnails and previews of videos, and the facts of the file's streams
// (time span, bit rate, display size, stream lists).
//
// Lifecycle: made closed; open() reads the streams of an open av_format,
// which must stay open while this is used; close() (or the destructor)
// releases the decoders. Between open and close only the decoder contexts,
// the scaler and the timestamp trackers change, so the player's video and
// audio threads may decode at once, each with its own decoder and queues.
// The grab operations run on one thread at a time. Hardware decoding
// (VA-API) is tried only when open() is not asked for software alone; a
// device that cannot be made leaves decoding in software.
#pragma once

#include "foundation/no_copy.h"
#include "media/av_frame.h"
#include "media/av_packet.h"
#include "media/av_queue.h"
#include "media/geometry.h"
#include "media/surface.h"
#include "media/timestamp_tracker.h"
#include "metadata/image.h"
#include "platform/result.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace te {
class audio_buffer;
}
namespace te {
class av_format;
}
namespace te {
class av_video_frame;
}
struct AVBufferRef;
struct AVCodecContext;
struct AVStream;
struct SwsContext;
struct SwrContext;

namespace te {

// One video or audio stream of a file: its index in the container and its
// "title" tag (empty when it has none).
struct av_stream_entry {
    int index = -1;
    std::string title;
};

// How many threads a video decoder decodes on: one (the thumbnail, preview
// and conversion decoders, which run many at once on workers), or as many
// as FFmpeg picks for the cores this process may use (the player's, which
// plays one file at a time and must keep up with it). Frame threading
// delays a decoder's output by one packet per extra thread; drain markers
// and flushes give out or drop what it holds as with one thread.
enum class decode_threads { one, automatic };

// The stream's average frame rate, or 25/1 when unknown (or no stream).
AVRational stream_frame_rate(const AVStream* stream);

// `stream`'s frames a second: its average rate, else its base rate; 0 when
// it states neither (or for null).
double stream_frames_per_second(const AVStream* stream);

// A picture of `stored` pixels as shown with the sample aspect ratio `sar`:
// the width kept and the height scaled by den / num (at least 1); `stored`
// itself for an unknown or square ratio.
pix::sizei shown_size(pix::sizei stored, AVRational sar);

// The log line of a decoder that was allowed the hardware device but found
// none (no VA-API driver or device answered).
inline constexpr const char* no_hw_device_line = "video: no VA-API device answers; decoding in software";

class av_decode : public te::no_copy {
public:
    av_decode() = default;
    ~av_decode() override;

    // Closes what is open, then opens the best video stream and the best
    // audio stream of `format` (or the streams `video_index` and
    // `audio_index` when they name streams of that kind; -1 lets FFmpeg
    // choose) and records the streams' facts. Unless `software_only`, the
    // video decodes on the VA-API device when one answers (its frames are
    // copied into memory as they come); without one it decodes in software
    // and the log says so in one line. `threads` sets the video decoder's
    // threads (sound decodes on one). A success when either decoder opened.
    platform::result<void> open(const av_format& format, bool software_only, int video_index, int audio_index,
                                decode_threads threads);

    // Releases the decoders, the scaler and any hardware device; the facts
    // of the streams stay readable until the next open.
    void close();

    // Takes one packet from `packets` and queues the frames it yields in
    // `frames`. A flush marker empties `frames`, resets the decoder and
    // queues an empty frame of kind flush; a drain marker queues every frame
    // the decoder still holds, then an empty frame of kind end (the decoder
    // takes packets again after the next flush). Packets of other streams,
    // and packets the decoder refuses, are dropped.
    void decode(av_queue<av_packet>& packets, av_queue<av_frame>& frames);

    // Decodes `packet` with `decoder` (the video decoder) and, when the
    // frame's time lies within -0.1 s .. +1.0 s of `time`, that frame
    // scaled to fit `largest` (small frames are enlarged) with that time;
    // none when the packet gives no frame there or it cannot be scaled.
    [[nodiscard]] std::optional<pix::surface> frame_at(AVCodecContext* decoder, const av_packet& packet,
                                                       double time, pix::sizei largest);

    // The first video frame at or after numerator / denominator (clamped to
    // 0..1) of the duration, fitted to `largest` (time 0); the first frame
    // when the duration is unknown. Grabbed frames are as shown: the pixel
    // aspect applied and turned by the stream's display matrix. Reads at
    // most 1,024 packets and stops when `stop` is requested. Fails without
    // video, when no frame came or when stopped.
    platform::result<pix::surface> grab_frame(av_format& format, pix::sizei largest, int numerator, int denominator,
                                              std::stop_token stop = {});

    // Like grab_frame for files with sound: the first video frame within
    // -0.1 s .. +1.0 s of the first audio packet after seeking to the
    // fraction (fractions below 5 / 100 seek to the start). Files without
    // sound use grab_frame.
    platform::result<pix::surface> grab_frame_synced(av_format& format, pix::sizei largest, int numerator,
                                                     int denominator, std::stop_token stop = {});

    // A decoded video frame as a JPEG picture of its own size; fails when
    // no scaler can be made for it or it does not encode.
    platform::result<pix::image> frame_to_image(const av_frame& frame) const;

    // The presentation time of decoded video `frame`, seconds, from the
    // video timestamp tracker (which records it: call once per frame).
    double video_frame_time(const av_frame& frame);

    // Moves decoded video `frame` into the player's `entry` (under the
    // entry's lock) with the presentation time `time`. Fails, with both
    // untouched, when no video decoder is open or the frame holds no picture.
    platform::result<void> to_video_frame(av_frame& frame, double time, av_video_frame& entry);

    // Appends decoded audio `frame`, converted to 16-bit stereo at `rate`
    // Hz, to `buffer` (as much as fits) and restamps the buffer's time from
    // the frame's timestamps. A frame without sound, or one the resampler
    // cannot take (it is made again for the next frame), adds nothing.
    void resample_into(const av_frame& frame, audio_buffer& buffer, int rate);

    // Makes the video decoder skip (or stop skipping) the frames no other
    // frame refers to, as a player does that falls behind; nothing without
    // a video decoder.
    void skip_unreferenced_frames(bool skip);

    // A timestamp of the video or audio stream in seconds (none counts 0).
    double video_seconds(std::int64_t timestamp) const;
    double audio_seconds(std::int64_t timestamp) const;

    // The video decoder's sample aspect ratio; 1/1 when unknown.
    AVRational sample_aspect_ratio() const;

    // The picture's size as shown: the width kept and the height scaled by
    // the sample aspect ratio (not turned); 0 x 0 without a video decoder.
    pix::sizei display_size() const;

    // How many threads the open video decoder decodes on (FFmpeg's own
    // count once open: 1 when it does not thread); 0 without one.
    int video_threads() const;

    bool is_open() const { return m_video_open || m_audio_open; }
    // True while the video decodes on a hardware device.
    bool hardware() const { return m_hw_device != nullptr; }
    bool video_open() const { return m_video_open; }
    // Quarter turns clockwise (0..3) that show the video upright, from the
    // stream's display matrix.
    int video_quarter_turns() const { return m_video_quarter_turns; }
    bool audio_open() const { return m_audio_open; }
    int video_stream() const { return m_video_stream; }
    // The open video stream's frames a second; 0 without one or unstated.
    double video_frame_rate() const { return m_video_frame_rate; }
    int audio_stream() const { return m_audio_stream; }
    AVCodecContext* video() const { return m_video; }
    AVCodecContext* audio() const { return m_audio; }
    std::int32_t bit_rate() const { return m_bit_rate; }
    const std::vector<av_stream_entry>& video_streams() const { return m_video_streams; }
    const std::vector<av_stream_entry>& audio_streams() const { return m_audio_streams; }
    // The span of the media on its own time line, seconds: from the
    // earlier stream's start (else the container's) for its length. Where
    // nothing says where it starts, 0 until take_first_timestamp.
    double start() const { return m_start; }
    double end() const { return m_end; }
    // Whether a stream or the container said where the media starts, or
    // take_first_timestamp was told.
    bool start_known() const { return m_start_known; }
    // Media that did not say where it starts starts at `seconds`, the time
    // of its first packet; the end moves with it. Nothing when the start is
    // known.
    void take_first_timestamp(double seconds);

private:
    void reset_facts();
    [[nodiscard]] bool open_video(const av_format& format, bool software_only, int wanted, decode_threads threads);
    void open_audio(const av_format& format, int wanted);
    void read_span(const av_format& format);
    void list_streams(const av_format& format);
    void receive_frames(AVCodecContext* decoder, int kind, av_queue<av_frame>& frames);
    // `frame` scaled to fit `largest` as it is shown, with the time `time`.
    platform::result<pix::surface> scale_into(const AVFrame* frame, pix::sizei largest, double time);

    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_resampler_rate = 0;  // the output rate m_resampler was made for
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVBufferRef* m_hw_device = nullptr;
    bool m_video_open = false;
    bool m_audio_open = false;
    int m_video_stream = -1;
    int m_audio_stream = -1;
    std::int32_t m_bit_rate = 0;
    std::vector<av_stream_entry> m_video_streams;
    std::vector<av_stream_entry> m_audio_streams;
    double m_start = 0;
    bool m_start_known = false;
    double m_end = 0;
    int m_video_quarter_turns = 0;
    double m_video_frame_rate = 0;
    AVRational m_video_time_base{1, 1000000};
    AVRational m_audio_time_base{1, 1000000};
    timestamp_tracker m_video_timestamps;
    timestamp_tracker m_audio_timestamps;
};

}  // namespace te
