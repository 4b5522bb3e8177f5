// media/convert_mp4.cpp: decode with av_decode, scale with libswscale,
// resample with libswresample, encode with libx264 and FFmpeg's AAC encoder,
// and mux with the mp4 muxer through an I/O context onto a temporary file
// of the write seam.
#include "media/convert_mp4.h"

#include "foundation/status.h"
#include "media/av_decode.h"
#include "media/av_format.h"
#include "media/ffmpeg_library.h"
#include "platform/staged_file.h"
#include "platform/temp_ledger.h"
#include "platform/write_fs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace te {

namespace {

constexpr const char* x264_preset = "medium";
// Bits per second, used when the quality setting is not above 0; otherwise add_video_stream sets a
// constant rate factor and leaves the bit rate alone.
constexpr std::int64_t video_bit_rate = 10'000'000;
constexpr std::int64_t audio_bit_rate = 192'000;
// 65,536 bytes gathered by the I/O context before they go to seam_output::write, so small muxer
// writes do not each reach the file.
constexpr int mp4_io_buffer_size = 1 << 16;

// Turns a negative FFmpeg return code into readable text. The array starts zeroed, so the string
// is terminated whatever av_strerror does.
std::string ffmpeg_error(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff::av_strerror(code, text, sizeof text);
    return text;
}

// The temporary file as FFmpeg's output: writes and seeks go to the seam's
// file at a tracked position; the first failure is kept for the report.
struct seam_output {
    platform::write_file_i* file = nullptr;
    std::int64_t position = 0;
    // The highest position written so far, which is the file's length; it differs from `position`
    // after the muxer has sought back.
    std::int64_t size = 0;
    platform::io_result failure;

    // FFmpeg calls this through C code, so a failure travels as a return code, never as an
    // exception. The full result stays in `failure`, because the code alone loses the text that
    // run and encode report.
    static int write(void* opaque, std::uint8_t* bytes, int n)
    {
        auto* self = static_cast<seam_output*>(opaque);
        if (const platform::io_result r = self->file->write_at(bytes, static_cast<std::size_t>(n),
                                                               static_cast<std::uint64_t>(self->position));
            !r) {
            self->failure = r;
            return AVERROR(r.error);
        }
        self->position += n;
        // The MP4 muxer goes back to fill in sizes it learns late, so a write need not extend the
        // file. With 100 bytes written, a seek to 40 and a write of 4 leave position 44 and size
        // 100.
        self->size = std::max(self->size, self->position);
        return n;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<seam_output*>(opaque);
        // AVSEEK_FORCE is a hint that may be added to any `whence`; it is masked off so that the
        // switch sees the plain value. AVSEEK_SIZE asks for the length and must not move the
        // position.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return self->size;
        case SEEK_SET: break;
        case SEEK_CUR: offset += self->position; break;
        case SEEK_END: offset += self->size; break;
        default: return AVERROR(EINVAL);
        }
        // Only a negative target is refused. Seeking past the end is allowed and leaves `size` as
        // it is until something is written there.
        if (offset < 0)
            return AVERROR(EINVAL);
        self->position = offset;
        return offset;
    }
};

// FFmpeg's free functions for contexts, frames and packets take the address of a pointer and null
// it. Here that is the by-value parameter, so the unique_ptr's own pointer is not touched during
// deletion.
struct codec_deleter {
    void operator()(AVCodecContext* c) const { ff::avcodec_free_context(&c); }
};
struct frame_deleter {
    void operator()(AVFrame* f) const { ff::av_frame_free(&f); }
};
struct packet_deleter {
    void operator()(AVPacket* p) const { ff::av_packet_free(&p); }
};
struct fifo_deleter {
    void operator()(AVAudioFifo* f) const { ff::av_audio_fifo_free(f); }
};
struct swr_deleter {
    void operator()(SwrContext* s) const { ff::swr_free(&s); }
};
struct sws_deleter {
    void operator()(SwsContext* s) const { ff::sws_freeContext(s); }
};
using codec_ptr = std::unique_ptr<AVCodecContext, codec_deleter>;
using frame_ptr = std::unique_ptr<AVFrame, frame_deleter>;
using packet_ptr = std::unique_ptr<AVPacket, packet_deleter>;

// Thrown inside one conversion where an FFmpeg call fails, to end it with
// the reason; caught in av_converter::convert, which returns it as a result
// and never lets it out.
class conversion_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Must not be reached from seam_output's callbacks: the exception would have to unwind through
// FFmpeg's C frames.
[[noreturn]] void fail(const std::string& reason)
{
    throw conversion_failure(reason);
}

// FFmpeg reports errors as negative codes; zero and positive values, which some calls use for
// extra information, pass as success.
void check(int code, const char* what)
{
    if (code < 0)
        fail(std::string(what) + ": " + ffmpeg_error(code));
}

// One conversion: the muxer on the temporary file, the encoders and the
// converters of pictures and sound between the decoder and them.
class conversion {
public:
    // Keeps references, so the settings and the status must outlive the object. Nothing is opened
    // until run, which is meant for one call per object.
    conversion(const av_converter& settings, te::status_i& status) : m_settings(settings), m_status(status) {}

    // Works from any stage at which run stopped, since unset pointers are skipped. Nothing is
    // flushed: after a cancel or failure, bytes still in the I/O buffer are dropped, as the
    // temporary file is removed anyway.
    ~conversion()
    {
        ff::av_channel_layout_uninit(&m_in_layout);
        if (m_mux != nullptr) {
            if (m_mux->pb != nullptr) {
                // The buffer is freed through the context, not through the pointer allocated in
                // open_muxer, because FFmpeg may have replaced it meanwhile. avio_context_free
                // does not release it, and with custom I/O avformat_free_context leaves `pb` to
                // its owner.
                ff::av_freep(&m_mux->pb->buffer);
                ff::avio_context_free(&m_mux->pb);
            }
            ff::avformat_free_context(m_mux);
        }
    }
    // The I/O context holds the address of m_output, so the object must stay where it was built;
    // deleting the copies also rules out moves.
    conversion(const conversion&) = delete;
    conversion& operator=(const conversion&) = delete;

    // Converts `source` onto `file`; true when it ran to the end, false
    // when cancelled. Throws conversion_failure.
    bool run(const te::file_path& source, platform::write_file_i& file)
    {
        // The order matters. The source decides which streams exist, the muxer must exist before
        // streams are added, and all streams and tags must be in place before the header. Packets,
        // the cover's included, may be written only after it, and the trailer comes once the
        // encoders are empty.
        open_source(source);
        open_muxer(file);
        if (m_write_video)
            add_video_stream();
        if (m_decode.audio_open())
            add_audio_stream();
        add_cover_stream();
        copy_tags();
        check(ff::avformat_write_header(m_mux, nullptr), "Cannot start the MP4 file");
        write_cover();
        if (!copy_packets())
            return false;
        drain();
        check(ff::av_write_trailer(m_mux), "Cannot finish the MP4 file");
        // avio_flush returns nothing, so a failure while writing the last buffered bytes shows
        // only in m_output.failure. Without the check below, a full disk at this point could pass
        // as success.
        ff::avio_flush(m_mux->pb);
        if (!m_output.failure.ok())
            fail(m_output.failure.text());
        return true;
    }

private:
    void open_source(const te::file_path& source)
    {
        if (!m_format.open(source))
            fail("Cannot open " + source.str() + " as a video or audio file");
        // Every frame arrives in memory, in the format its own fields name
        // (a frame of the hardware decoder is copied out as it comes), also
        // while draining the decoder at the end.
        if (!m_decode.open(m_format, /*software_only=*/!m_settings.hardware, -1, -1, decode_threads::one))
            fail("No video or sound in " + source.str() + " can be decoded");
        const AVStream* video =
            m_decode.video_open() ? m_format.context->streams[m_decode.video_stream()] : nullptr;
        // A song's cover appears as a video stream holding one attached picture. Such a stream is
        // copied as a cover and not encoded, so m_write_video and m_cover_stream exclude each
        // other.
        m_cover_stream = video != nullptr && (video->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ? video : nullptr;
        m_write_video = video != nullptr && m_cover_stream == nullptr;
        m_frame_rate = stream_frame_rate(video);
        // Positions are counted from here, so a source whose timestamps begin at 10 s still yields
        // a file that begins at 0. The duration serves progress reports and is kept from going
        // negative.
        m_start = m_decode.start();
        m_duration = std::max(0.0, m_decode.end() - m_decode.start());
    }

    void open_muxer(platform::write_file_i& file)
    {
        // The format is chosen by name, so the temporary file's name plays no part in it.
        check(ff::avformat_alloc_output_context2(&m_mux, nullptr, "mp4", nullptr), "No MP4 muxer");
        m_output.file = &file;
        // Must come from av_malloc, since FFmpeg may free or reallocate this buffer itself.
        auto* buffer = static_cast<std::uint8_t*>(ff::av_malloc(mp4_io_buffer_size));
        if (buffer == nullptr)
            throw std::bad_alloc();
        // The 1 opens the context for writing, and there is no read callback. The seek callback
        // lets the muxer return to sizes it has already written.
        m_mux->pb = ff::avio_alloc_context(buffer, mp4_io_buffer_size, 1, &m_output, nullptr, &seam_output::write,
                                       &seam_output::seek);
        // Until the context exists nothing else owns the buffer, so it is freed here; afterwards
        // the destructor does it.
        if (m_mux->pb == nullptr) {
            ff::av_free(buffer);
            throw std::bad_alloc();
        }
        // Tells FFmpeg that `pb` belongs to the caller, so it does not try to open or close it.
        m_mux->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    // Call it after avcodec_open2: opening fills in the codec's header data, which is copied into
    // the stream here. The stream belongs to m_mux and is not freed separately.
    AVStream* new_stream(AVCodecContext* encoder)
    {
        AVStream* stream = ff::avformat_new_stream(m_mux, nullptr);
        if (stream == nullptr)
            throw std::bad_alloc();
        check(ff::avcodec_parameters_from_context(stream->codecpar, encoder), "Cannot describe a stream");
        // Only a request: avformat_write_header may choose another time base, which is why encode
        // rescales each packet from the encoder's to the stream's.
        stream->time_base = encoder->time_base;
        return stream;
    }

    codec_ptr new_encoder(const char* name)
    {
        const AVCodec* codec = ff::avcodec_find_encoder_by_name(name);
        if (codec == nullptr)
            fail(std::string("The encoder ") + name + " is not available");
        codec_ptr encoder(ff::avcodec_alloc_context3(codec));
        if (!encoder)
            throw std::bad_alloc();
        // MP4 keeps the codec's setup data once in its header instead of repeating it in the
        // packets. The flag has to be set before the encoder is opened, so it is done here for
        // both encoders.
        if ((m_mux->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return encoder;
    }

    void add_video_stream()
    {
        const pix::sizei shown = m_decode.display_size();
        const pix::sizei size = convert_output_size(shown.cx, shown.cy, m_settings.limit);
        m_video_encoder = new_encoder("libx264");
        AVCodecContext* e = m_video_encoder.get();
        e->width = size.cx;
        e->height = size.cy;
        e->pix_fmt = AV_PIX_FMT_YUV420P;
        // The size comes from the display size, so the output's pixels are square and need no
        // stretching by the player.
        e->sample_aspect_ratio = {1, 1};
        e->framerate = m_frame_rate;
        // One tick is one frame: at 30000/1001 frames per second the time base is 1001/30000, and
        // encode_picture can use slot numbers as timestamps.
        e->time_base = av_inv_q(m_frame_rate);
        // Options on `priv_data` are x264's own and take effect only if set before avcodec_open2.
        ff::av_opt_set(e->priv_data, "preset", x264_preset, 0);
        ff::av_opt_set(e->priv_data, "profile", "main", 0);
        if (m_settings.quality > 0) {
            const int quality = std::clamp(m_settings.quality, 1, 100);
            // Maps the quality onto x264's scale, where a lower number means a better picture: 50
            // gives 25.5 and 75 gives 12.75.
            ff::av_opt_set_double(e->priv_data, "crf", 51.0 * (100 - quality) / 100.0, 0);
        } else {
            e->bit_rate = video_bit_rate;
        }
        check(ff::avcodec_open2(e, e->codec, nullptr), "Cannot start the H.264 encoder");
        m_video_out = new_stream(e);
        m_video_out->avg_frame_rate = m_frame_rate;
        // One picture is allocated at the encoder's size and reused for each frame; encode_picture
        // makes it writable before drawing into it.
        m_picture.reset(ff::av_frame_alloc());
        if (!m_picture)
            throw std::bad_alloc();
        m_picture->format = e->pix_fmt;
        m_picture->width = e->width;
        m_picture->height = e->height;
        check(ff::av_frame_get_buffer(m_picture.get(), 0), "Cannot hold a picture");
    }

    void add_audio_stream()
    {
        m_audio_encoder = new_encoder("aac");
        AVCodecContext* e = m_audio_encoder.get();
        e->sample_fmt = AV_SAMPLE_FMT_FLTP;
        e->sample_rate = convert_output_rate(m_decode.audio()->sample_rate);
        e->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        e->bit_rate = audio_bit_rate;
        // One tick is one sample, so sound timestamps are plain sample counts, as kept in
        // m_samples_sent.
        e->time_base = {1, e->sample_rate};
        check(ff::avcodec_open2(e, e->codec, nullptr), "Cannot start the AAC encoder");
        m_audio_out = new_stream(e);
        // The frame size is known only after the encoder is opened; 1024 stands in where it
        // reports 0, as in send_sound. This is just the starting capacity, since the queue grows
        // when written to.
        m_fifo.reset(ff::av_audio_fifo_alloc(e->sample_fmt, 2, e->frame_size > 0 ? e->frame_size : 1024));
        m_sound.reset(ff::av_frame_alloc());
        if (!m_fifo || !m_sound)
            throw std::bad_alloc();
    }

    // The source's cover picture (JPEG or PNG), copied as it is into the
    // new file's attached picture; other picture formats are left out.
    void add_cover_stream()
    {
        if (m_cover_stream == nullptr || m_cover_stream->attached_pic.size <= 0)
            return;
        const AVCodecID codec = m_cover_stream->codecpar->codec_id;
        if (codec != AV_CODEC_ID_MJPEG && codec != AV_CODEC_ID_PNG)
            return;
        m_cover_out = ff::avformat_new_stream(m_mux, nullptr);
        if (m_cover_out == nullptr)
            throw std::bad_alloc();
        check(ff::avcodec_parameters_copy(m_cover_out->codecpar, m_cover_stream->codecpar), "Cannot copy the cover");
        // The source container's tag may mean nothing in MP4; zero lets the muxer pick its own for
        // the codec.
        m_cover_out->codecpar->codec_tag = 0;
        m_cover_out->disposition = AV_DISPOSITION_ATTACHED_PIC;
    }

    // The source's title, artist, comment and creation time (of the file,
    // else of its first stream that has them) go into the new file's tags;
    // the video's turn goes along as its display matrix, so a picture
    // recorded on its side still shows upright.
    void copy_tags()
    {
        static constexpr const char* carried[] = {"title", "artist", "album_artist", "album", "comment",
                                                  "description", "date", "creation_time", "genre", "copyright"};
        const AVFormatContext* in = m_format.context;
        for (const char* key : carried) {
            // The file's own entry wins over the streams'. An empty one also counts as found: the
            // streams are then not searched, and the check below leaves the tag out.
            const AVDictionaryEntry* entry = ff::av_dict_get(in->metadata, key, nullptr, 0);
            for (unsigned i = 0; entry == nullptr && i < in->nb_streams; ++i)
                entry = ff::av_dict_get(in->streams[i]->metadata, key, nullptr, 0);
            if (entry != nullptr && entry->value != nullptr && entry->value[0] != 0)
                check(ff::av_dict_set(&m_mux->metadata, key, entry->value, 0), "Cannot keep the tags");
        }
        if (m_video_out == nullptr)
            return;
        const std::uint8_t* matrix = ff::av_stream_get_side_data(in->streams[m_decode.video_stream()],
                                                             AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (matrix == nullptr)
            return;
        // The new memory belongs to the output stream, so the matrix, nine 32-bit integers or 36
        // bytes, is copied and does not depend on the source staying open.
        std::uint8_t* copy =
            ff::av_stream_new_side_data(m_video_out, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t));
        if (copy == nullptr)
            throw std::bad_alloc();
        std::memcpy(copy, matrix, 9 * sizeof(std::int32_t));
    }

    void write_cover()
    {
        if (m_cover_out == nullptr)
            return;
        // A clone, because the stream index and times are changed below and the muxer takes over
        // the packet's reference; the source's attached picture stays as it was.
        packet_ptr packet(ff::av_packet_clone(&m_cover_stream->attached_pic));
        if (!packet)
            throw std::bad_alloc();
        packet->stream_index = m_cover_out->index;
        packet->pts = packet->dts = 0;
        check(ff::av_interleaved_write_frame(m_mux, packet.get()), "Cannot write the cover");
    }

    // Reads, decodes and encodes every packet; false when cancelled.
    bool copy_packets()
    {
        // Each packet is decoded and encoded before the next is read, so the packet queues hold at
        // most one entry. This loop is the one place that looks for a cancel; draining and the
        // trailer run to their end.
        for (platform::result<av_packet> packet = m_format.read_packet(); packet; packet = m_format.read_packet()) {
            if (m_status.is_cancelled())
                return false;
            const int stream = (*packet)->stream_index;
            // Stays -1 when the packet belongs to another stream or gave no frame with a known
            // time; no progress is reported then.
            double position = -1;
            if (m_write_video && stream == m_decode.video_stream()) {
                m_video_packets.push(std::move(*packet));
                while (!m_video_packets.empty())
                    m_decode.decode(m_video_packets, m_video_frames);
                position = encode_video_frames();
            } else if (m_audio_encoder && stream == m_decode.audio_stream()) {
                m_audio_packets.push(std::move(*packet));
                while (!m_audio_packets.empty())
                    m_decode.decode(m_audio_packets, m_audio_frames);
                position = encode_audio_frames();
            }
            if (position >= 0)
                m_status.progress(static_cast<int>(position), static_cast<int>(m_duration));
        }
        return true;
    }

    // Sends what the decoders still hold, then empties the encoders.
    void drain()
    {
        // Each stage is emptied before the next is told that the input has ended: first the
        // decoder, then the frames it gave up, then the encoder with a null frame. An encoder told
        // too early would accept none of the remaining frames.
        if (m_write_video) {
            drain_decoder(m_decode.video(), m_video_frames);
            encode_video_frames();
            encode(m_video_encoder.get(), nullptr, m_video_out);
        }
        if (m_audio_encoder) {
            drain_decoder(m_decode.audio(), m_audio_frames);
            encode_audio_frames();
            // The resampler holds back some samples, so it is emptied after the last decoded
            // frame. send_sound(true) then encodes what is left, including a final frame shorter
            // than the rest.
            convert_sound(nullptr);
            send_sound(true);
            encode(m_audio_encoder.get(), nullptr, m_audio_out);
        }
    }

    // A null packet switches the decoder to draining; it then hands out its delayed frames until
    // it reports the end. Any non-zero code ends the loop, and the decoder takes no more packets
    // afterwards.
    static void drain_decoder(AVCodecContext* decoder, av_queue<av_frame>& frames)
    {
        if (ff::avcodec_send_packet(decoder, nullptr) < 0)
            return;
        for (;;) {
            av_frame frame;
            if (ff::avcodec_receive_frame(decoder, frame.get()) != 0)
                return;
            frames.push(std::move(frame));
        }
    }

    // Encodes the queued video frames; the last one's position in seconds,
    // -1 when there was none.
    double encode_video_frames()
    {
        double position = -1;
        while (std::optional<av_frame> popped = m_video_frames.pop()) {
            const av_frame& frame = *popped;
            if (frame.kind != av_frame::kind_data || frame->data[0] == nullptr)
                continue;
            const std::int64_t when = m_timestamps.best(frame->pts, frame->pkt_dts);
            // Frames from before the start are pulled to 0, so a position returned from here is
            // never negative and -1 can mean "no frame".
            position = std::max(0.0, m_decode.video_seconds(when) - m_start);
            encode_picture(*frame.get(), position);
        }
        return position;
    }

    void encode_picture(const AVFrame& frame, double position)
    {
        AVCodecContext* e = m_video_encoder.get();
        // Ownership passes into the call and back: it returns the same context while sizes and
        // format match, else frees it and makes another. Release is needed, as reset would
        // otherwise free a context already freed or still in use.
        m_scaler.reset(ff::sws_getCachedContext(m_scaler.release(), frame.width, frame.height,
                                            static_cast<AVPixelFormat>(frame.format), e->width, e->height,
                                            e->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return;  // a picture the scaler cannot take is dropped, like a broken packet
        // The encoder may still hold a reference to the picture sent last. This gives m_picture a
        // buffer of its own in that case; without it, scaling would overwrite a frame still
        // waiting to be encoded.
        check(ff::av_frame_make_writable(m_picture.get()), "Cannot hold a picture");
        if (ff::sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, m_picture->data,
                      m_picture->linesize) <= 0)
            return;
        // Frames sit on the output rate's grid; one that rounds onto the
        // previous slot takes the next, so no two frames share a time.
        std::int64_t pts = std::llround(position * m_frame_rate.num / m_frame_rate.den);
        // At 25 frames per second, 0.40 s falls on slot 10. A next frame at 0.41 s gives 10.25,
        // rounds to 10 as well and is moved to 11.
        if (pts <= m_last_video_pts)
            pts = m_last_video_pts + 1;
        m_last_video_pts = pts;
        m_picture->pts = pts;
        encode(e, m_picture.get(), m_video_out);
    }

    // Resamples the queued audio frames into the encoder's frames; the last
    // one's position in seconds, -1 when there was none.
    double encode_audio_frames()
    {
        double position = -1;
        while (std::optional<av_frame> popped = m_audio_frames.pop()) {
            const av_frame& frame = *popped;
            if (frame.kind != av_frame::kind_data || frame->nb_samples <= 0)
                continue;
            // A frame without a timestamp keeps the position of the one before it in this call.
            if (frame->pts != AV_NOPTS_VALUE)
                position = std::max(0.0, m_decode.audio_seconds(frame->pts) - m_start);
            if (!m_sound_placed && position >= 0) {
                // Sound that starts after the picture keeps its place.
                m_samples_sent = std::llround(position * m_audio_encoder->sample_rate);
                m_sound_placed = true;
            }
            convert_sound(frame.get());
            send_sound(false);
        }
        return position;
    }

    // Adds `frame` (null: what the resampler still holds) to the sound
    // waiting for the encoder, as planar float stereo at the output rate.
    void convert_sound(const AVFrame* frame)
    {
        if (frame != nullptr && !make_resampler(*frame))
            return;
        // Reached with a null frame when no sound was ever decoded; there is nothing to empty
        // then.
        if (!m_resampler)
            return;
        const int in_samples = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound that includes samples the resampler already holds, so swr_convert below
        // has room for its whole output. The real count is `got`, often smaller.
        const int room = ff::swr_get_out_samples(m_resampler.get(), in_samples);
        if (room <= 0)
            return;
        frame_ptr out(ff::av_frame_alloc());
        if (!out)
            throw std::bad_alloc();
        out->format = AV_SAMPLE_FMT_FLTP;
        out->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        out->nb_samples = room;
        check(ff::av_frame_get_buffer(out.get(), 0), "Cannot hold sound");
        // `extended_data` is used because planar sound with more than eight channels has planes
        // that do not fit in `data`. A null input with 0 samples asks for the samples held back.
        const int got = ff::swr_convert(m_resampler.get(), out->data, room,
                                    frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                    in_samples);
        // The queue enlarges itself when needed, so a short write means that memory ran out.
        if (got > 0 && ff::av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(out->data), got) < got)
            throw std::bad_alloc();
    }

    // A resampler from `frame`'s layout, format and rate; made again when
    // they change. False when none can be made (the frame is dropped).
    bool make_resampler(const AVFrame& frame)
    {
        AVChannelLayout layout{};
        // A layout that names no speakers is replaced by the usual one for its channel count, such
        // as stereo for 2; a count of 0 is taken as 1, mono.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
            ff::av_channel_layout_default(&layout, std::max(1, frame.ch_layout.nb_channels));
        else if (ff::av_channel_layout_copy(&layout, &frame.ch_layout) < 0)
            return false;
        const bool same = m_resampler && frame.format == m_in_format && frame.sample_rate == m_in_rate &&
                          ff::av_channel_layout_compare(&layout, &m_in_layout) == 0;
        if (same) {
            ff::av_channel_layout_uninit(&layout);
            return true;
        }
        SwrContext* made = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        const int rate = m_audio_encoder->sample_rate;
        if (ff::swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLTP, rate, &layout,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
            ff::swr_init(made) < 0) {
            // The former resampler and the description of its input are left as they were, so they
            // still match each other. swr_free accepts the null left by a failed allocation.
            ff::swr_free(&made);
            ff::av_channel_layout_uninit(&layout);
            return false;
        }
        // The new layout moves into m_in_layout, which the destructor releases, so `layout` is not
        // released here. The three input fields must change together with the resampler, or `same`
        // would compare against the wrong one.
        m_resampler.reset(made);
        ff::av_channel_layout_uninit(&m_in_layout);
        m_in_layout = layout;
        m_in_format = frame.format;
        m_in_rate = frame.sample_rate;
        return true;
    }

    // Encodes whole encoder frames of the waiting sound; with `last` also
    // the shorter rest.
    void send_sound(bool last)
    {
        AVCodecContext* e = m_audio_encoder.get();
        const int frame_size = e->frame_size > 0 ? e->frame_size : 1024;
        // With 2,500 samples waiting and a frame size of 1,024, two frames go out and 452 samples
        // stay for the next call; with `last` they go out as a third, shorter frame. Only the
        // final frame may be short, so `last` is for drain.
        while (ff::av_audio_fifo_size(m_fifo.get()) >= frame_size ||
               (last && ff::av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int n = std::min(frame_size, ff::av_audio_fifo_size(m_fifo.get()));
            // Lets go of buffers the encoder may still be reading and clears the fields, which is
            // why they are all set again before new buffers are requested.
            ff::av_frame_unref(m_sound.get());
            m_sound->format = e->sample_fmt;
            m_sound->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            m_sound->sample_rate = e->sample_rate;
            m_sound->nb_samples = n;
            check(ff::av_frame_get_buffer(m_sound.get(), 0), "Cannot hold sound");
            if (ff::av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_sound->data), n) < n)
                fail("Cannot hold sound");
            m_sound->pts = m_samples_sent;
            m_samples_sent += n;
            encode(e, m_sound.get(), m_audio_out);
        }
    }

    // Sends `frame` (null: end of stream) to `encoder` and writes every
    // packet it gives, each with its duration.
    void encode(AVCodecContext* encoder, const AVFrame* frame, AVStream* stream)
    {
        const int sent = ff::avcodec_send_frame(encoder, frame);
        // The encoder has already been told that the stream ended, so there is nothing more to
        // send or fetch.
        if (sent == AVERROR_EOF)
            return;
        // The loop below empties the encoder on each call, so it has room for the next frame and a
        // refusal here is a real error.
        check(sent, "The encoder refused a frame");
        packet_ptr packet(ff::av_packet_alloc());
        if (!packet)
            throw std::bad_alloc();
        for (;;) {
            const int got = ff::avcodec_receive_packet(encoder, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            check(got, "The encoder failed");
            // Counted in the encoder's time base, so it must be set before rescaling: one tick is
            // a whole picture for video and a single sample for sound.
            if (packet->duration <= 0)
                packet->duration = encoder->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : encoder->frame_size;
            // If the stream's time base were 1/12800, one tick of a 1/25 encoder would become 512.
            ff::av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes the packet's reference and leaves it blank, ready for the next turn
            // of the loop. It may hold packets back to order the streams by time, so a failure can
            // concern an earlier packet. The file's own error text is preferred, as it names the
            // cause.
            if (const int written = ff::av_interleaved_write_frame(m_mux, packet.get()); written < 0)
                fail(m_output.failure.ok() ? "Cannot write the MP4 file: " + ffmpeg_error(written)
                                           : m_output.failure.text());
        }
    }

    const av_converter& m_settings;
    te::status_i& m_status;
    av_format m_format;
    av_decode m_decode;
    av_queue<av_packet> m_video_packets;
    av_queue<av_packet> m_audio_packets;
    av_queue<av_frame> m_video_frames;
    av_queue<av_frame> m_audio_frames;
    timestamp_tracker m_timestamps;
    // Points into m_format's context and is valid as long as that stays open; null when there is
    // no cover.
    const AVStream* m_cover_stream = nullptr;
    bool m_write_video = false;
    AVRational m_frame_rate{25, 1};
    double m_start = 0;
    double m_duration = 0;

    seam_output m_output;
    AVFormatContext* m_mux = nullptr;
    codec_ptr m_video_encoder;
    codec_ptr m_audio_encoder;
    // These three streams are owned by m_mux; null means that the new file has no such stream,
    // which copy_tags and write_cover test.
    AVStream* m_video_out = nullptr;
    AVStream* m_audio_out = nullptr;
    AVStream* m_cover_out = nullptr;
    std::unique_ptr<SwsContext, sws_deleter> m_scaler;
    frame_ptr m_picture;
    // Below any real slot, so the first picture may take slot 0.
    std::int64_t m_last_video_pts = INT64_MIN;

    std::unique_ptr<SwrContext, swr_deleter> m_resampler;
    // The input that m_resampler was made for; make_resampler compares each frame with these three
    // fields.
    AVChannelLayout m_in_layout{};
    int m_in_format = -1;
    int m_in_rate = 0;
    std::unique_ptr<AVAudioFifo, fifo_deleter> m_fifo;
    frame_ptr m_sound;
    // The timestamp of the next sound frame, in samples at the output rate.
    std::int64_t m_samples_sent = 0;
    bool m_sound_placed = false;
};

// Asks the file system instead of comparing the text, so two spellings or links to one file are
// recognised. A target that does not exist yet counts as different.
bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

using converted = platform::result<void>;

// A conversion that ended without a new file: EIO unless `error` says
// otherwise, and why.
converted ended(std::string reason, int error = EIO)
{
    return converted::failure(error, std::move(reason));
}

}  // namespace

pix::sizei convert_output_size(int width, int height, int limit)
{
    pix::sizei size{width, height};
    if (limit > 0 && std::max(width, height) > limit)
        size = pix::sizei::fit_in_square(size, limit, true);
    // Clearing the lowest bit rounds down to even: 1921 x 1081 becomes 1920 x 1080. A side of 1
    // would become 0, so 2 is the minimum.
    return {std::max(2, size.cx & ~1), std::max(2, size.cy & ~1)};
}

int convert_output_rate(int source_rate)
{
    return source_rate == 44100 ? 44100 : 48000;
}

platform::result<void> av_converter::convert(const te::file_path& source, te::status_i& status,
                                             platform::write_fs_i& fs) const
{
    const std::string target = destination.str();
    // Both checks come before anything is created, so these returns need no cleanup. The libraries
    // must be loaded before a `conversion` exists, since even its destructor calls into them.
    if (same_file(source.str(), target))
        return ended("The converted file cannot replace its own source", EINVAL);
    if (!ff::load_all())
        return ended(ff::load_error(), ENOSYS);
    std::unique_ptr<platform::write_file_i> file;
    std::string temp;
    // The temporary file is made in the target's own folder, so that the final rename stays within
    // one file system.
    if (const platform::io_result r = platform::create_temp_in(fs, platform::folder_of(target), file, temp, ".mp4");
        !r)
        return ended("Cannot write in the folder of " + target + ": " + r.text(), r.error);
    if (ledger != nullptr)
        (void)ledger->add(temp);  // unlisted, it is still removed below; only an abrupt end would leave it
    const auto struck_off = [&] {
        if (ledger != nullptr)
            ledger->remove(temp);
    };
    converted result;
    try {
        // `work` is destroyed at the end of this block, so the muxer and its I/O context are gone
        // before the file they write to is closed.
        conversion work(*this, status);
        result = work.run(source, *file) ? converted::success() : ended("Cancelled", ECANCELED);
    } catch (const conversion_failure& failure) {
        result = ended(failure.what());
    } catch (...) {
        (void)file->close();
        (void)fs.unlink(temp);
        struck_off();
        throw;
    }
    if (result) {
        // The data is flushed and the file closed before commit_file gives it the target's name;
        // otherwise an abrupt end could leave that name on incomplete contents.
        platform::io_result r = file->sync();
        if (r)
            r = file->close();
        if (r) {
            r = platform::commit_file(fs, temp, target);  // removes the temporary file when it fails
            // Either way the temporary name no longer needs tracking, so the ledger entry goes
            // before the outcome is returned.
            struck_off();
            return r ? result : ended("Cannot write " + target + ": " + r.text(), r.error);
        }
        result = ended("Cannot write " + target + ": " + r.text(), r.error);
    }
    // Shared by a cancel, a failed conversion and a failed sync or close. The entry is struck off
    // after the unlink, so the ledger lists the file for as long as it may exist.
    if (!result) {
        (void)file->close();
        (void)fs.unlink(temp);
        struck_off();
    }
    return result;
}

platform::result<void> av_converter::convert(const te::file_path& source,
                                             const std::shared_ptr<te::status_i>& status) const
{
    // Stands in for a null `status`, so that the other overload can take a reference; it lives
    // until that call returns.
    te::null_status nobody;
    return convert(source, status ? *status : nobody, platform::system_write_fs());
}

}  // namespace te
