// media/av_format.cpp: opening files for FFmpeg through our own I/O context,
// and FFmpeg's container and stream facts as properties.
#include "media/av_format.h"

#include "foundation/date.h"
#include "foundation/arithmetic.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "media/av_packet.h"
#include "media/ffmpeg_library.h"
#include "metadata/file_source.h"
#include "metadata/media_tables.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "metadata/picture_size.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace te {

namespace {

// Opens one media file at a time for FFmpeg and turns what its demuxers report into packets and
// properties. open() chains a reader, an I/O context and a format context, each holding a raw
// pointer to the one before, so close() frees them in the opposite order. FFmpeg then pulls bytes
// through the reader's callbacks while read_packet() and seek() drive the format context and share
// the end-of-file flag. scan_properties() walks the same context and writes container facts, tags
// and stream facts into a property set.
constexpr int io_buffer_size = 65536;
// The demuxers of the video and audio kinds of the file-type table: plain
// container parsers, none that opens other files (no playlists, manifests
// or concat scripts). Extend only on purpose.
constexpr const char* allowed_demuxers =
    "mov,matroska,avi,mp3,wav,flac,asf,mpeg,mpegts,mpegvideo,ogg,flv,aac,dv,mxf,ape,mpc,mpc8,tta,wv";

// Every open of a further file or URL from inside a demuxer is refused.
int refuse_nested_open(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // A negative code makes the demuxer's own open call fail; the I/O pointer it passed in is left
    // unset.
    return AVERROR(EPERM);
}

str::cached trimmed(std::string_view text)
{
    const std::string utf8 = str::utf8_or_latin1(text);
    return str::cache_trimmed(utf8.data(), static_cast<std::ptrdiff_t>(utf8.size()));
}

// A container date ("2019-07-14T10:20:30.000000Z" or "2019-07-14"), time of
// day included when it is there.
void set_created(prop::set& set, str::cached text)
{
    te::date_t date;
    // The ISO form is tried first and the general parser only when that fails. A text neither
    // accepts, or a date that is not valid, leaves the property as it was.
    if ((date.parse_iso(text.range().view()) || date.parse(text.c_str())) && date.is_valid())
        set.set_date(prop::created, date);
}

// The properties of one metadata entry; unknown keys set nothing.
void read_entry(prop::set& set, const char* key, str::cached value)
{
    // Each row holds the address of a key variable, not its value, so the table can be a
    // compile-time constant and the key is read only when a row matches. Several names may lead to
    // one property, as "show" and "programme" do.
    static constexpr struct {
        const char* name;
        const prop::key* const* key;
    } texts[] = {
        {"album", &prop::album},         {"show", &prop::show},         {"programme", &prop::show},
        {"album_artist", &prop::album_artist}, {"artist", &prop::artist}, {"comment", &prop::comment},
        {"description", &prop::description}, {"composer", &prop::composer}, {"copyright", &prop::copyright},
        {"encoder", &prop::encoder},     {"encoded_by", &prop::encoder}, {"genre", &prop::genre},
        {"publisher", &prop::publisher}, {"synopsis", &prop::synopsis}, {"title", &prop::title},
        {"maker", &prop::camera_manufacturer}, {"model", &prop::camera}, {"performer", &prop::performer},
        {"variant_bitrate", &prop::bitrate},
    };
    for (const auto& row : texts) {
        // The first match ends the function, so the special cases below see only names that are
        // not in the table.
        if (str::icmp(key, row.name) == 0) {
            set.set_text(*row.key, value);
            return;
        }
    }
    const std::string_view text = value.c_str();
    const auto is = [&](const char* name) { return str::icmp(key, name) == 0; };
    if (is("creation_time")) {
        set_created(set, value);
    } else if (is("date")) {
        // A bare number is taken as a year and any other text as a full date: "2019" sets the
        // year, "2019-07-14" the creation date. Both bounds are exclusive, so 1801 to 2099 pass
        // and other numbers set nothing.
        if (!prop::tag_text::is_number(text)) {
            set_created(set, value);
        } else if (const int year = str::parse_digits(text); year > 1800 && year < 2100) {
            set.set_int(prop::year, year);
        }
    } else if (is("year")) {
        set.set_int(prop::year, str::parse_digits(text));
    } else if (is("disk") || is("disc") || is("track")) {
        // One value carries both the number and the count. "disk" and "disc" are two spellings of
        // the same property.
        const auto [number, count] = prop::parse_pair(value);
        set.set_pair(is("track") ? prop::track : prop::disk, number, count);
    } else if (is("episode_sort")) {
        set.set_int(prop::episode, str::parse_digits(text));
    } else if (is("season_number")) {
        set.set_int(prop::season, str::parse_digits(text));
    }
}

// Every entry of a metadata dictionary.
void read_tags(prop::set& set, const AVDictionary* tags)
{
    const AVDictionaryEntry* entry = nullptr;
    // Handing the previous entry back makes av_dict_get continue after it; null starts at the
    // beginning, and a null result ends the loop. An entry without a value is still passed on,
    // with an empty text.
    while ((entry = ff::av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)))
        read_entry(set, entry->key, entry->value ? trimmed(entry->value) : str::cached());
}

// Gives the width of a stored sample, not the precision of the source: 24-bit sound that FFmpeg
// decodes into S32 counts as 32 bits, the same as float. Packed and planar layouts share one text.
const char* bit_depth(int sample_format)
{
    switch (sample_format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P: return "8bit";
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: return "16bit";
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: return "32bit";
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: return "64bit";
    default: return "";
    }
}

str::cached codec_descriptor_name(AVCodecID id)
{
    const AVCodecDescriptor* descriptor = ff::avcodec_descriptor_get(id);
    // Descriptor names are static strings inside libavcodec, so they can be interned without a
    // copy being kept alive here. An id without a descriptor gives an empty text.
    return descriptor ? str::string_pool::instance().intern_static(descriptor->name) : str::cached();
}

}  // namespace

// The file behind the I/O context and its read position.
struct av_format::reader {
    std::unique_ptr<te::file_source> source;
    // May lie past the end of the file after a seek; read() then reports the end.
    std::uint64_t position = 0;

    // FFmpeg's read callback: hands over at most what is left of the file. With 100000 bytes in
    // total and the position at 65536, a request for 65536 yields 34464.
    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto& self = *static_cast<reader*>(opaque);
        const std::uint64_t total = self.source->size();
        // The inner minimum keeps the unsigned subtraction from wrapping round when the position
        // is past the end, and a negative size counts as 0.
        const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(size, 0)),
                                                            total - std::min(total, self.position));
        // FFmpeg expects AVERROR_EOF at the end of the input, not a count of 0.
        if (count == 0)
            return AVERROR_EOF;
        if (!self.source->read(self.position, {buffer, static_cast<std::size_t>(count)}))
            return AVERROR(EIO);
        // Moved only after a successful read, so a failed one leaves the position where it was.
        self.position += count;
        return static_cast<int>(count);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& self = *static_cast<reader*>(opaque);
        const auto size = static_cast<std::int64_t>(self.source->size());
        // FFmpeg may add this flag to any of the modes; it has to go before the comparisons below.
        whence &= ~AVSEEK_FORCE;
        // A query for the file size, which must not move the position.
        if (whence == AVSEEK_SIZE)
            return size;
        // A mode that is none of the three gives -1, which the next test refuses.
        const std::int64_t base = whence == SEEK_SET ? 0
                                  : whence == SEEK_CUR ? static_cast<std::int64_t>(self.position)
                                  : whence == SEEK_END ? size
                                                       : -1;
        // Both limits are tested before the sum is formed, so it can neither go below zero nor
        // overflow. From position 1000, an offset of -1000 lands on 0 and -1001 is refused.
        // Targets past the end are accepted.
        if (base < 0 || offset < -base || offset > INT64_MAX - base)
            return AVERROR(EINVAL);
        self.position = static_cast<std::uint64_t>(base + offset);
        return base + offset;
    }
};

av_format::av_format() = default;

av_format::~av_format() { close(); }

void av_format::close()
{
    // The demuxer goes first because it may still use the I/O context while closing. With custom
    // I/O it does not free that context, so this is done separately below. Both calls null the
    // pointer they are given, which makes a second close() harmless.
    if (context)
        ff::avformat_close_input(&context);
    if (m_io) {
        // Freed through the context rather than through the pointer open() allocated, because
        // FFmpeg may have replaced the buffer in the meantime.
        ff::av_freep(&m_io->buffer);
        ff::avio_context_free(&m_io);
    }
    // Only now does no callback hold a pointer to the reader.
    m_reader.reset();
    m_path = te::file_path();
    m_at_end = false;
}

platform::result<void> av_format::open(const te::file_path& path)
{
    using outcome = platform::result<void>;
    close();
    if (!ff::load_all())
        return outcome::failure(ENOENT, "FFmpeg's libraries cannot be loaded");  // the details are in the log once
    auto file = std::make_unique<reader>();
    file->source = std::make_unique<te::file_source>(path.str());
    if (!file->source->is_open())
        return outcome::failure(EIO, "the file cannot be opened");
    // Must come from FFmpeg's allocator, since FFmpeg itself may free or replace this buffer.
    auto* buffer = static_cast<std::uint8_t*>(ff::av_mallocz(io_buffer_size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!buffer)
        return outcome::failure(ENOMEM);
    // The 0 and the null write callback make the context read-only. The callbacks get the raw
    // reader pointer, which stays valid when ownership passes to m_reader further down.
    m_io = ff::avio_alloc_context(buffer, io_buffer_size, 0, file.get(), &reader::read, nullptr, &reader::seek);
    AVFormatContext* opened = m_io ? ff::avformat_alloc_context() : nullptr;
    if (!opened) {
        // Once the I/O context exists the buffer is reached through it; before that it is still a
        // plain allocation of this function.
        if (m_io)
            ff::av_freep(&m_io->buffer);
        else
            ff::av_free(buffer);
        ff::avio_context_free(&m_io);
        return outcome::failure(ENOMEM);
    }
    opened->pb = m_io;
    // Tells FFmpeg that the caller owns the I/O context, so that closing the demuxer leaves it to
    // close().
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    opened->io_open = &refuse_nested_open;
    // Both lists are copied because the format context frees them itself, with FFmpeg's allocator.
    opened->protocol_whitelist = ff::av_strdup("none");
    opened->format_whitelist = ff::av_strdup(allowed_demuxers);
    // Handed over before the file is probed, so that close() can clean up the reader and the I/O
    // context if probing fails.
    m_reader = std::move(file);
    if (ff::avformat_open_input(&opened, path.str().c_str(), nullptr, nullptr) != 0) {
        close();  // FFmpeg has freed the format context
        return outcome::failure(EBADMSG, "no demuxer of the program accepts the file");
    }
    ff::avformat_find_stream_info(opened, nullptr);  // a file whose streams cannot all be analysed still opens
    // Set only after success; until then the member is null and close() does not touch the format
    // context.
    context = opened;
    m_path = path;
    return {};
}

platform::result<void> av_format::seek(double target)
{
    if (!context)
        return platform::result<void>::failure(EBADF, "no file is open");
    // Stream -1 below means that times are in AV_TIME_BASE units, microseconds: 2.5 seconds
    // becomes 2500000.
    const auto at = static_cast<std::int64_t>(target * AV_TIME_BASE);
    // With the target as the upper limit too, FFmpeg may land only at or before it; the second
    // attempt lifts that limit.
    int result = ff::avformat_seek_file(context, -1, INT64_MIN, at, at, 0);
    if (result < 0)
        result = ff::avformat_seek_file(context, -1, INT64_MIN, at, INT64_MAX, 0);
    // Only AVERROR_EOF sets the flag; any other result clears it, and read_packet() then asks
    // FFmpeg again.
    m_at_end = result == AVERROR_EOF;
    if (result < 0)
        return platform::result<void>::failure(EIO, "FFmpeg cannot seek there");
    return {};
}

platform::result<av_packet> av_format::read_packet()
{
    using outcome = platform::result<av_packet>;
    if (!context)
        return outcome::failure(EBADF, "no file is open");
    if (m_at_end)
        return outcome::failure(ENODATA, "the end of the file");
    av_packet read;
    const int result = ff::av_read_frame(context, read.get());
    m_at_end = result == AVERROR_EOF;
    if (m_at_end)
        return outcome::failure(ENODATA, "the end of the file");
    if (result != 0)
        return outcome::failure(EIO, "FFmpeg cannot read the next packet");
    return read;
}

void av_format::scan_properties(prop::set& set) const
{
    if (!context)
        return;
    // The container goes first: it writes a duration of 0 when none is known, which the end of
    // this function replaces only with a known one.
    read_properties(set, context);
    read_stream_tags(set);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // Streams of one kind write to the same keys, in stream order.
        if (stream->codecpar && (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ||
                                 stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO))
            read_stream_properties(set, stream);
    }
    if (context->bit_rate > 0)
        set.set_string(prop::bitrate, bit_rate_text(context->bit_rate));
    if (context->duration != AV_NOPTS_VALUE)
        set.set_int(prop::duration, te::round(static_cast<double>(context->duration) * 0.000001));
}

// "100kbit/s", "5Mbit/s": the container's bit rate rounded to a coarse step.
std::string av_format::bit_rate_text(std::int64_t bit_rate)
{
    // Bits above the low 32 are dropped and the rest is read as signed, so 4294967296 + 128000
    // counts as 128000.
    const std::int64_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(bit_rate & 0xFFFFFFFF));
    const std::int64_t rounded = std::max<std::int64_t>(prop::round_size(low), 1024);
    // The division drops the remainder: a rounded 102400 gives "100kbit/s" and 5242880 gives
    // "5Mbit/s". The floor of 1024 keeps the number from being 0.
    const auto [divisor, unit] = rounded >= (std::int64_t{1} << 30) ? std::pair{std::int64_t{1} << 30, "Gbit/s"}
                                 : rounded >= (std::int64_t{1} << 20) ? std::pair{std::int64_t{1} << 20, "Mbit/s"}
                                                                      : std::pair{std::int64_t{1024}, "kbit/s"};
    return std::to_string(rounded / divisor) + unit;
}

void av_format::read_stream_tags(prop::set& set) const
{
    // Ogg keeps a file's tags with its streams: take those of the first
    // audio stream when the container itself has none.
    if (ff::av_dict_count(context->metadata) != 0)
        return;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar == nullptr || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // The search ends at this stream even if it has no tags, so tags of different audio
        // streams never mix.
        read_tags(set, stream->metadata);
        return;
    }
}

void av_format::read_properties(prop::set& set, const AVFormatContext* context)
{
    set.set_int(prop::streams, static_cast<std::int32_t>(context->nb_streams));
    // AV_NOPTS_VALUE is a huge negative number and must not be scaled as if it were a time. A
    // known duration goes from microseconds to whole seconds: 90400000 becomes 90.
    set.set_int(prop::duration, context->duration == AV_NOPTS_VALUE
                                    ? 0
                                    : te::round(static_cast<double>(context->duration) * 1e-6));
    read_tags(set, context->metadata);
}

void av_format::read_stream_properties(prop::set& set, const AVStream* stream)
{
    const AVCodecParameters* p = stream->codecpar;
    if (!p)
        return;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        // A video codec unknown to FFmpeg leaves the property unset, whereas the audio branch
        // writes an empty text.
        if (ff::avcodec_descriptor_get(p->codec_id))
            set.set_text(prop::video_codec, codec_descriptor_name(p->codec_id));
        prop::set_picture_size(set, p->width, p->height);
        // The field is a plain int that is -1 when the format is unknown, so it is checked before
        // the cast to the enum.
        if (p->format >= 0 && p->format <= 192)
            if (const char* name = ff::av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format)))
                set.set_text(prop::pixel_format, str::string_pool::instance().intern_static(name));
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        set.set_text(prop::audio_codec, codec_descriptor_name(p->codec_id));
        set.set_int(prop::sample_rate, p->sample_rate);
        set.set_int(prop::channels, p->ch_layout.nb_channels);
        set.set_string(prop::audio_format, prop::media_tables::audio_format(bit_depth(p->format), p->ch_layout.nb_channels));
    }
}

}  // namespace te
