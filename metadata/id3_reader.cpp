// metadata/id3_reader.cpp: MP3 files through their ID3 tags.
//
// An ID3v2.3 or v2.4 tag is walked frame by frame inside the tag's own
// bytes; only the frames that fill properties are read in full (each at most
// 10 MiB). After the tag, the first MPEG audio frame header gives codec,
// sample rate and channels, and, where no TLEN frame gave the length, a
// layer III stream's seconds: from the frame count of its Xing or Info
// header, else from its bytes at the first frame's bit rate. Files without such a tag (ID3v2.2 included) are
// read through the ID3v1 block in their last 128 bytes.
#include "metadata/media_scanner.h"

#include "foundation/arithmetic.h"
#include "foundation/blob.h"
#include "foundation/text_format.h"
#include "metadata/media_tables.h"
#include "metadata/photo_format.h"
#include "metadata/image.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"
#include "metadata/xmp_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {

constexpr std::uint64_t max_frame_size = 0xA00000;  // 10 MiB
constexpr std::size_t id3v1_size = 128;

using te::byte_window;
using te::fourcc;

using bytes_t = std::span<const std::uint8_t>;

// A 28-bit syncsafe number at `offset`; 0 when a byte has its top bit set,
// none when unreadable.
std::optional<std::uint32_t> syncsafe(const byte_window& data, std::uint64_t offset)
{
    std::uint8_t p[4];
    if (!data.read(offset, p))
        return std::nullopt;
    if ((p[0] | p[1] | p[2] | p[3]) & 0x80)
        return 0;
    return std::uint32_t(p[0]) << 21 | std::uint32_t(p[1]) << 14 | std::uint32_t(p[2]) << 7 | p[3];
}

bool is_frame_id_byte(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'); }

// The text of `bytes` stored in ID3 encoding `encoding` (0 Latin-1, 1 UTF-16
// with an optional byte-order mark, 2 UTF-16BE, 3 UTF-8), trimmed.
str::cached decode(std::uint8_t encoding, bytes_t bytes)
{
    const auto starts = [&](std::initializer_list<std::uint8_t> prefix) {
        return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
    };
    switch (encoding) {
    case 1:
        if (starts({0xFE, 0xFF}))
            return prop::tag_text::utf16(bytes.subspan(2), /*big_endian=*/true);
        if (starts({0xFF, 0xFE}))
            return prop::tag_text::utf16(bytes.subspan(2), /*big_endian=*/false);
        return prop::tag_text::utf16(bytes, /*big_endian=*/false);
    case 2:
        return prop::tag_text::utf16(starts({0xFE, 0xFF}) ? bytes.subspan(2) : bytes, /*big_endian=*/true);
    case 3:
        return prop::tag_text::narrow(starts({0xEF, 0xBB, 0xBF}) ? bytes.subspan(3) : bytes);
    default:
        return prop::tag_text::narrow(bytes);
    }
}

// Where the NUL that ends a text in `encoding` starts within `bytes`, and
// its length; for UTF-16 a zero unit at an even offset.
std::pair<std::size_t, std::size_t> find_terminator(std::uint8_t encoding, bytes_t bytes)
{
    if (encoding == 1 || encoding == 2) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return {i, 2};
        return {bytes.size(), 0};
    }
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return {static_cast<std::size_t>(nul - bytes.begin()), nul == bytes.end() ? 0 : 1};
}

// The text of a COMM or USLT frame after its language and description;
// nothing when the frame is rejected: not in English, an iTunes private
// comment ("iTunNORM" and kin), or the bare "1" that some writers store.
std::optional<str::cached> comment_text(std::uint8_t encoding, bytes_t body, std::size_t frame_size)
{
    if (body.size() < 3 || !std::equal(body.begin(), body.begin() + 3, "eng"))
        return std::nullopt;
    bytes_t rest = body.subspan(3);
    const auto [end, length] = find_terminator(encoding, rest);
    const str::cached description = decode(encoding, rest.first(end));
    rest = rest.subspan(end + length);
    if (length == 1 && !rest.empty() && rest.front() == 0)
        rest = rest.subspan(1);
    if (str::text_range(description).view().starts_with("iTun"))
        return std::nullopt;
    const str::cached text = decode(encoding, rest);
    if (frame_size == 6 && description.empty() && std::string_view(text) == "1")
        return std::nullopt;
    return text;
}

// The frame text, or nothing for a rejected comment.
std::optional<str::cached> checked_frame_text(std::uint32_t id, bytes_t frame)
{
    if (frame.empty())
        return str::cached();
    if (id == fourcc("POPM") || id == fourcc("WCOP"))
        return prop::tag_text::narrow(frame);
    const std::uint8_t encoding = frame[0];
    if (encoding > 3)
        return str::cached();
    const bytes_t body = frame.subspan(1);
    if (id == fourcc("COMM") || id == fourcc("USLT"))
        return comment_text(encoding, body, frame.size());
    return decode(encoding, body);
}

// A signed decimal number with leading blanks and an optional sign, read up
// to the first other character; 0 when there is none or it overflows.
std::int64_t leading_integer(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}


// TCON: "(17)", "17" and "Rock" all name Rock; an empty text names nothing.
void set_genre(prop::set& set, str::cached text)
{
    const std::string_view view = text.c_str();
    if (view.empty())
        return;
    if (view.front() == '(') {
        set.set_text(prop::genre, str::string_pool::instance().intern_static(prop::media_tables::genre(str::parse_digits(view.substr(1)))));
        return;
    }
    if (prop::tag_text::is_number(view)) {
        set.set_text(prop::genre, str::string_pool::instance().intern_static(prop::media_tables::genre(str::parse_digits(view))));
        return;
    }
    set.set_text(prop::genre, text);
}

// POPM: e-mail, NUL, rating byte; a rating b of 1-255 gives b / 52 + 1 stars.
void set_popularity(prop::set& set, bytes_t frame)
{
    const auto nul = std::find(frame.begin(), frame.end(), std::uint8_t{0});
    if (nul == frame.end() || nul + 1 == frame.end())
        return;
    if (const std::uint8_t rating = *(nul + 1))
        set.set_int(prop::rating, rating / 52 + 1);
}

// APIC: the first JFIF JPEG inside the frame becomes the cover.
void set_cover(pix::image& cover, bytes_t frame)
{
    static constexpr std::uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
    if (frame.size() <= 64)
        return;
    for (std::size_t i = 0; frame.size() - i > 64; ++i) {
        if (!std::equal(std::begin(jfif), std::end(jfif), frame.begin() + static_cast<std::ptrdiff_t>(i)))
            continue;
        const bytes_t picture = frame.subspan(i);
        if (pix::detect_format(picture) == pix::format_none)
            continue;
        te::blob bytes;
        bytes.assign(picture.data(), static_cast<std::uint32_t>(picture.size()));
        cover = pix::image(bytes);
        return;
    }
}

// TDRC holds a time stamp (yyyy-MM-ddTHH:mm:ss); its year is the leading
// digits. TYER holds the year alone.
int year_of_text(std::uint32_t id, std::string_view text)
{
    if (id == fourcc("TDRC")) {
        const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
        text = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    }
    return str::parse_digits(text);
}

bool is_used_frame(std::uint32_t id)
{
    static constexpr std::uint32_t used[] = {
        fourcc("TIT2"), fourcc("TALB"), fourcc("TPE1"), fourcc("TPE2"), fourcc("COMM"),
        fourcc("TYER"), fourcc("TDRC"), fourcc("TRCK"), fourcc("TPOS"), fourcc("TLEN"),
        fourcc("TCON"), fourcc("POPM"), fourcc("APIC"), fourcc("PRIV"),
    };
    return std::find(std::begin(used), std::end(used), id) != std::end(used);
}

void apply_frame(std::uint32_t id, bytes_t frame, pix::image& cover, prop::set& set)
{
    static constexpr std::uint8_t xmp_owner[] = {'X', 'M', 'P', 0};
    switch (id) {
    case fourcc("POPM"): set_popularity(set, frame); return;
    case fourcc("APIC"): set_cover(cover, frame); return;
    case fourcc("PRIV"):
        if (frame.size() > 8 && std::equal(std::begin(xmp_owner), std::end(xmp_owner), frame.begin()))
            prop::xmp_io::parse(frame.subspan(4), set);
        return;
    default: break;
    }
    const std::optional<str::cached> text = checked_frame_text(id, frame);
    if (!text)
        return;  // a rejected comment keeps the comment read before it
    switch (id) {
    case fourcc("TIT2"): set.set_text(prop::title, *text); break;
    case fourcc("TALB"): set.set_text(prop::album, *text); break;
    case fourcc("TPE1"): set.set_text(prop::artist, *text); break;
    case fourcc("TPE2"): set.set_text(prop::album_artist, *text); break;
    case fourcc("COMM"): set.set_text(prop::comment, *text); break;
    case fourcc("TYER"):
    case fourcc("TDRC"): set.set_int(prop::year, year_of_text(id, text->c_str())); break;
    case fourcc("TRCK"):
    case fourcc("TPOS"): {
        const auto [number, count] = prop::parse_pair(*text);
        set.set_pair(id == fourcc("TRCK") ? prop::track : prop::disk, number, count);
        break;
    }
    case fourcc("TLEN"): {
        const double seconds = static_cast<double>(leading_integer(text->c_str())) * 0.001;
        if (seconds > -2147483648.0 && seconds < 2147483647.0)
            set.set_int(prop::duration, te::round(seconds));
        break;
    }
    case fourcc("TCON"): set_genre(set, *text); break;
    default: break;
    }
}

// The first MPEG audio frame header: codec, sample rate and channels.
void read_mpeg_header(const std::uint8_t* h, prop::set& set)
{
    const int version = h[1] >> 3 & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int layer = h[1] >> 1 & 3;    // 1 layer III, 2 layer II, 3 layer I
    const int bitrate_index = h[2] >> 4;
    const int rate_index = h[2] >> 2 & 3;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || layer == 0 || bitrate_index == 15 || rate_index == 3 || version == 1)
        return;
    static constexpr int rates[] = {44100, 48000, 32000};
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    static constexpr const char* codecs[] = {"", "MP3", "MP2", "MP1"};
    set.set_int(prop::channels, (h[3] >> 6) == 3 ? 1 : 2);
    set.set_int(prop::sample_rate, rates[rate_index] / divisor);
    set.set_text(prop::audio_codec, str::string_pool::instance().intern_static(codecs[layer]));
}

// What a layer III frame header says of the stream's timing.
struct layer3_frame {
    bool mpeg1 = false;
    double sample_rate = 0;
    int kbps = 0;
    std::uint64_t side_info = 0;  // bytes between the header and a VBR header
    std::uint64_t bytes = 0;      // of the whole frame
};

// The layer III frame of header `h`; none for layers I and II, a free or
// invalid bit rate and an invalid sample rate or version.
std::optional<layer3_frame> layer3_of(const std::uint8_t* h)
{
    const int version = h[1] >> 3 & 3;
    const int bitrate_index = h[2] >> 4;
    const int rate_index = h[2] >> 2 & 3;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || (h[1] >> 1 & 3) != 1 || bitrate_index == 0 || bitrate_index == 15
        || rate_index == 3 || version == 1)
        return std::nullopt;
    static constexpr int rates[] = {44100, 48000, 32000};
    static constexpr int kbps_mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kbps_mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    layer3_frame f;
    f.mpeg1 = version == 3;
    const int rate = rates[rate_index] / (f.mpeg1 ? 1 : version == 2 ? 2 : 4);
    f.sample_rate = rate;
    f.kbps = (f.mpeg1 ? kbps_mpeg1 : kbps_mpeg2)[bitrate_index];
    const bool mono = (h[3] >> 6) == 3;
    f.side_info = f.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    f.bytes = std::uint64_t{f.mpeg1 ? 144000u : 72000u} * static_cast<unsigned>(f.kbps) / static_cast<unsigned>(rate)
              + (h[2] >> 1 & 1);
    return f;
}

// Whether the first frames from `audio` on keep the first one's bit rate,
// as a stream of a constant rate does; the walk ends at the first bytes that
// are not such a frame.
bool constant_rate(const byte_window& data, std::uint64_t audio, const layer3_frame& first)
{
    std::uint64_t at = audio;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t h[4];
        if (!data.read(at, h))
            return true;
        const std::optional<layer3_frame> f = layer3_of(h);
        if (!f)
            return true;
        if (f->kbps != first.kbps)
            return false;
        at += f->bytes;
    }
    return true;
}

// The seconds of the layer III stream whose first frame header `h` stands
// at `audio` in `data`: its frames by the samples of one where the frame
// carries a Xing or Info header with a frame count, else, where its first
// frames keep one bit rate, its bytes (without an ID3v1 block at the end) at
// that rate. None otherwise: a variable rate without a frame count would
// give a length far off.
std::optional<double> layer3_seconds(const byte_window& data, std::uint64_t audio, const std::uint8_t* h)
{
    const std::optional<layer3_frame> first = layer3_of(h);
    if (!first)
        return std::nullopt;
    const std::uint64_t vbr_header = audio + 4 + first->side_info;
    const bool tagged =
        data.matches(vbr_header, te::literal_bytes("Xing")) || data.matches(vbr_header, te::literal_bytes("Info"));
    const auto flags = data.u32(vbr_header + 4);
    const auto frames = data.u32(vbr_header + 8);
    if (tagged && flags && (*flags & 1) && frames)
        return *frames * (first->mpeg1 ? 1152.0 : 576.0) / first->sample_rate;
    if (!constant_rate(data, audio, *first))
        return std::nullopt;
    std::uint64_t end = data.length;
    if (end >= audio + id3v1_size && data.matches(end - id3v1_size, te::literal_bytes("TAG")))
        end -= id3v1_size;
    return static_cast<double>(end - audio) * 8.0 / (first->kbps * 1000.0);
}

// The frames of the ID3v2 tag of `data` (big-endian), whose 10-byte header
// was checked to begin "ID3" and version 3 or 4; then the audio frame after
// the tag. Fails for an extended header shorter than 6 bytes.
platform::result<void> read_id3v2(const byte_window& data, pix::image& cover, prop::set& set)
{
    const auto version = data.u8(3);
    const auto flags = data.u8(5);
    const auto tag_size = syncsafe(data, 6);
    if (!version || !flags || !tag_size)
        return {};  // unreadable: nothing more to read
    std::uint64_t position = 10;
    if (*flags & 0x40) {
        const auto extended = syncsafe(data, 10);
        if (!extended)
            return platform::result<void>::failure(EBADMSG, "ID3: the extended header's size cannot be read");
        const std::uint64_t extended_size = std::uint64_t{*extended} + (*version == 3 ? 4 : 0);
        if (extended_size < 6)
            return platform::result<void>::failure(EBADMSG, "ID3: the extended header is shorter than 6 bytes");
        position += extended_size;
    }
    // Frames stay inside the tag: the bytes after it are audio.
    const std::uint64_t end = std::min(data.length, 10 + std::uint64_t{*tag_size});
    while (position < end && end - position >= 10) {
        std::uint8_t id_bytes[4];
        if (!data.read(position, id_bytes) || !std::all_of(std::begin(id_bytes), std::end(id_bytes), is_frame_id_byte))
            break;
        const auto size = *version == 4 ? syncsafe(data, position + 4) : data.u32(position + 4);
        const auto format_flags = data.u8(position + 9);
        const auto id = data.code(position);
        if (!size || !format_flags || !id || (*format_flags & 0xEE) || *size > max_frame_size
            || *size > end - position - 10)
            break;
        if (is_used_frame(*id)) {
            const auto frame = data.bytes(position + 10, *size, max_frame_size);
            if (!frame)
                break;
            apply_frame(*id, *frame, cover, set);
        }
        position += 10 + std::uint64_t{*size};
    }
    const std::uint64_t audio = 10 + std::uint64_t{*tag_size};
    std::uint8_t mpeg[4];
    if (data.length <= audio + 4 || !data.read(audio, mpeg))
        return {};
    read_mpeg_header(mpeg, set);
    if (!set.is_null(prop::duration) || set.is_null(prop::audio_codec))
        return {};  // TLEN gave the length, or the header was rejected
    if (const auto seconds = layer3_seconds(data, audio, mpeg))
        set.set_int(prop::duration, te::round(*seconds));
    return {};
}

// The ID3v1 block: fixed fields of Latin-1 text, track (v1.1) and genre.
void read_id3v1(const te::byte_source_i& source, prop::set& set)
{
    if (source.size() <= id3v1_size)
        return;
    std::uint8_t tag[id3v1_size];
    if (!source.read(source.size() - id3v1_size, tag) || !std::equal(tag, tag + 3, "TAG"))
        return;
    const auto field = [&](std::size_t offset, std::size_t length, const prop::key* key) {
        if (tag[offset] != 0)
            set.set_text(key, prop::tag_text::narrow(bytes_t(tag + offset, length)));
    };
    field(3, 30, prop::title);
    field(33, 30, prop::artist);
    field(63, 30, prop::album);
    if (tag[93] != 0)
        set.set_int(prop::year, str::parse_digits(prop::tag_text::narrow(bytes_t(tag + 93, 4)).range()));
    field(97, 30, prop::comment);
    if (tag[125] == 0 && tag[126] >= 1 && tag[126] <= 127)
        set.set_pair(prop::track, tag[126], 0);
    if (tag[127] >= 1 && tag[127] <= 126)
        set.set_text(prop::genre, str::string_pool::instance().intern_static(prop::media_tables::genre(tag[127])));
}

}  // namespace

platform::result<void> prop::media_scanner::read_mp3(const te::reader_input& input, pix::image& cover,
                                                     prop::set& set)
{
    const te::byte_source_i& source = input.bytes;
    byte_window data = te::whole(source);
    data.big_endian = true;
    const auto version = data.u8(3);
    if (data.length >= 10 && data.matches(0, te::literal_bytes("ID3")) && (version == 3 || version == 4))
        return read_id3v2(data, cover, set);
    read_id3v1(source, set);
    return {};
}

str::cached prop::media_scanner::frame_text(std::uint32_t id, const std::uint8_t* bytes, std::size_t size)
{
    return checked_frame_text(id, {bytes, size}).value_or(str::cached());
}
