// metadata/mp4_reader.cpp: the MP4/QuickTime family through its box tree.
//
// The top level is walked in the file: the XMP "uuid" box is read, the
// "moov" box is loaded (up to 256 MiB) and its tree walked in memory; the
// media data is never touched. Inside "moov" the walk descends into the
// containers that lead to track headers, sample descriptions and the iTunes
// item list, at most 64 levels deep; a box whose size runs past its parent
// ends that level.
#include "metadata/media_scanner.h"

#include "metadata/byte_order.h"
#include "foundation/date.h"
#include "foundation/arithmetic.h"
#include "foundation/blob.h"
#include "foundation/text_format.h"
#include "metadata/media_tables.h"
#include "metadata/photo_format.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"
#include "metadata/xmp_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using bytes_t = std::span<const std::uint8_t>;

constexpr std::uint64_t max_moov_size = 256ull * 1024 * 1024;
constexpr std::uint64_t max_xmp_size = 16 * 1024 * 1024;

// Box types, most significant byte first as they read from the file.
constexpr std::uint32_t box(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) << 24 | std::uint32_t(std::uint8_t(c[1])) << 16 |
           std::uint32_t(std::uint8_t(c[2])) << 8 | std::uint32_t(std::uint8_t(c[3]));
}
constexpr std::uint32_t copyright_box(const char (&c)[4])  // "\xA9nam" and kin
{
    return 0xA9u << 24 | std::uint32_t(std::uint8_t(c[0])) << 16 | std::uint32_t(std::uint8_t(c[1])) << 8 |
           std::uint32_t(std::uint8_t(c[2]));
}

constexpr std::uint8_t xmp_uuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                       0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

bool is_container(std::uint32_t type)
{
    static constexpr std::uint32_t containers[] = {
        box("trak"), box("mdia"), box("minf"), box("stbl"), box("udta"), box("meta"), box("ilst"),
        copyright_box("nam"), copyright_box("ART"), copyright_box("alb"), copyright_box("cmt"),
        copyright_box("gen"), copyright_box("too"), copyright_box("wrt"), copyright_box("enc"),
        box("aART"), box("covr"), box("cprt"), box("desc"), box("ldes"), box("gnre"), box("disk"),
        box("trkn"), box("keyw"), box("rate"), box("stik"), box("tvsh"), box("tvsn"), box("tves"),
    };
    return std::find(std::begin(containers), std::end(containers), type) != std::end(containers);
}

// The key of an item whose data is plain text; null for other items.
const prop::key* text_item_key(std::uint32_t item)
{
    switch (item) {
    case copyright_box("nam"): return prop::title;
    case copyright_box("ART"): return prop::artist;
    case copyright_box("alb"): return prop::album;
    case copyright_box("cmt"): return prop::comment;
    case copyright_box("gen"): return prop::genre;
    case copyright_box("too"): return prop::encoding_tool;
    case copyright_box("wrt"): return prop::composer;
    case copyright_box("enc"): return prop::encoder;
    case box("aART"): return prop::album_artist;
    case box("cprt"): return prop::copyright;
    case box("desc"): return prop::description;
    case box("ldes"): return prop::synopsis;
    case box("tvsh"): return prop::show;
    default: return nullptr;
    }
}

str::cached static_text(const char* text) { return str::string_pool::instance().intern_static(text); }

std::string_view as_text(bytes_t bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::uint16_t be16_or_zero(bytes_t bytes, std::size_t offset, std::size_t need)
{
    return bytes.size() > need ? te::load_be16(bytes.data() + offset) : 0;
}

// One "data" box's value `value` of the item `item`.
void read_item_data(std::uint32_t item, bytes_t value, pix::image& cover, prop::set& set)
{
    if (const prop::key* key = text_item_key(item)) {
        set.set_text(key, tag_text::narrow(value));
        return;
    }
    switch (item) {
    case box("covr"):
        if (pix::detect_format(value) != pix::format_none) {
            te::blob bytes;
            bytes.assign(value.data(), static_cast<std::uint32_t>(value.size()));
            cover = pix::image(bytes);
        }
        return;
    case box("gnre"):
        if (value.size() >= 2)
            set.set_text(prop::genre, static_text(media_tables::genre(std::int64_t(value[1]) - 1)));
        return;
    case box("disk"):
    case box("trkn"):
        set.set_pair(item == box("disk") ? prop::disk : prop::track, be16_or_zero(value, 2, 4),
                     be16_or_zero(value, 4, 6));
        return;
    case box("keyw"): media_scanner::split_keywords(tag_text::narrow(value).c_str(), set); return;
    case box("rate"): {
        // Percent; 0 is no rating (a removed rating must read back as none).
        const auto nul = std::find(value.begin(), value.end(), std::uint8_t{0});
        const std::int32_t percent = str::parse_digits(as_text(value.first(static_cast<std::size_t>(nul - value.begin()))));
        if (percent > 0)
            set.set_int(prop::rating, std::clamp(te::mul_div(percent, 5, 100), 1, 5));
        return;
    }
    case box("stik"): set.set_int(prop::media_category, value[0]); return;
    case box("tvsn"):
    case box("tves"):
        set.set_int(item == box("tvsn") ? prop::season : prop::episode,
                    value.size() >= 4 ? static_cast<std::int32_t>(te::load_be32(value.data())) : 0);
        return;
    default: return;
    }
}

// Duration in whole seconds of a movie or media header, if its time scale
// is set and the result fits.
std::optional<int> header_seconds(std::uint64_t duration, std::uint64_t time_scale)
{
    if (time_scale == 0)
        return std::nullopt;
    const double seconds = static_cast<double>(duration) / static_cast<double>(time_scale);
    if (seconds >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return te::round(seconds);
}

// A QuickTime time stamp: seconds since 1904-01-01 00:00 UTC.
std::optional<te::date_t> date_since_1904(std::uint64_t seconds)
{
    static const std::uint64_t epoch = te::date_t::from_civil({1904, 1, 1, 0, 0, 0, 0})->value();
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    if (seconds > (UINT64_MAX - epoch) / ticks_per_second)
        return std::nullopt;
    return te::date_t(epoch + seconds * ticks_per_second);
}

// mvhd and mdhd: time scale and duration after version, flags and times.
void read_movie_header(bytes_t p, bool media, prop::set& set)
{
    const bool v1 = !p.empty() && p[0] == 1;
    const std::size_t need = media ? (v1 ? 36 : 24) : (v1 ? 112 : 100);
    if (p.empty() || p[0] > 1 || p.size() < need)
        return;
    const std::uint64_t scale = te::load_be32(p.data() + (v1 ? 20 : 12));
    const std::uint64_t duration = v1 ? te::load_be64(p.data() + 24) : te::load_be32(p.data() + 16);
    if (const auto seconds = header_seconds(duration, scale))
        set.set_int(prop::duration, *seconds);
    if (!media)
        return;
    const std::uint64_t created = v1 ? te::load_be64(p.data() + 4) : te::load_be32(p.data() + 4);
    const auto date = date_since_1904(created);
    if (date && date->is_valid() && set.is_null(prop::created))
        set.set_date(prop::created, *date);
}

// tkhd: the display matrix's rotation as an EXIF orientation.
void read_track_header(bytes_t p, prop::set& set)
{
    const bool v1 = !p.empty() && p[0] == 1;
    if (p.empty() || p[0] > 1 || p.size() < (v1 ? 80u : 68u))
        return;
    const std::uint8_t* m = p.data() + (v1 ? 52 : 40);
    const auto whole = [&](int index) { return static_cast<std::int16_t>(te::load_be16(m + index * 4)); };
    const int a = whole(0), b = whole(1), c = whole(3), d = whole(4);
    if (a == 0 && b == 1 && c == -1 && d == 0)
        set.set_int(prop::orientation, 6);
    else if (a == 0 && b == -1 && c == 1 && d == 0)
        set.set_int(prop::orientation, 8);
    else if (a == -1 && b == 0 && c == 0 && d == -1)
        set.set_int(prop::orientation, 3);
}

// stsd: the first sample entry's codec and, for video, its frame size.
void read_sample_description(bytes_t p, prop::set& set)
{
    if (p.size() < 78)
        return;
    const std::uint32_t code = te::load_le32(p.data() + 12);
    if (const char* video = media_tables::video_codec(code)) {
        const int width = te::load_be16(p.data() + 40);
        const int height = te::load_be16(p.data() + 42);
        set.set_text(prop::video_codec, static_text(video));
        set.set_pair(prop::dimensions, width, height);
        set.set_real(prop::megapixels, static_cast<float>(static_cast<double>(width) * height / 1048576.0));
    } else if (const char* audio = media_tables::mp4_audio_codec(code)) {
        set.set_text(prop::audio_codec, static_text(audio));
        set.set_int(prop::sample_rate, static_cast<std::int32_t>(te::load_be32(p.data() + 38)));
    }
}

// The text of a QuickTime user-data text box (after its 16-bit length and
// language) or of an iTunes-style item holding a "data" box.
std::string quicktime_text(bytes_t p)
{
    if (p.size() < 4)
        return {};
    p = p.subspan(4);
    if (p.size() >= 4 && std::equal(p.begin(), p.begin() + 4, "data"))
        p = p.size() >= 12 ? p.subspan(12) : bytes_t();
    return str::text_range(tag_text::narrow(p)).str();
}

void read_recording_date(bytes_t p, prop::set& set)
{
    const std::string text = quicktime_text(p);
    if (text.size() < 2 || text.size() >= 128)
        return;
    te::date_t date;
    if (date.parse_iso(text) && date.is_valid()) {
        set.set_date(prop::created, date);
        set.set_int(prop::year, prop::year_of(date));
        return;
    }
    if (text.size() == 4 && tag_text::is_number(text))
        set.set_int(prop::year, str::parse_digits(text));
}

// A signed decimal number ("+48.8584", "-002.2945") at the start of `text`;
// advances past it. Nothing when no digit follows the sign.
std::optional<double> take_number(std::string_view& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0, scale = 0;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    text.remove_prefix(i);
    return negative ? -value : value;
}

// ISO 6709 "+48.8584+002.2945+035.000/", the altitude optional.
void read_location(bytes_t p, prop::set& set)
{
    const std::string text = quicktime_text(p);
    std::string_view rest = text;
    const auto latitude = take_number(rest);
    const auto longitude = latitude ? take_number(rest) : std::nullopt;
    if (!latitude || !longitude)
        return;
    set.set_real(prop::latitude, static_cast<float>(*latitude));
    set.set_real(prop::longitude, static_cast<float>(*longitude));
}

void read_leaf(std::uint32_t type, bytes_t payload, prop::set& set)
{
    switch (type) {
    case box("mvhd"): read_movie_header(payload, /*media=*/false, set); return;
    case box("mdhd"): read_movie_header(payload, /*media=*/true, set); return;
    case box("tkhd"): read_track_header(payload, set); return;
    case box("stsd"): read_sample_description(payload, set); return;
    case copyright_box("day"): read_recording_date(payload, set); return;
    case copyright_box("xyz"): read_location(payload, set); return;
    case box("XMP_"):
        if (!payload.empty())
            metadata_xmp::parse(set, payload);
        return;
    default: return;
    }
}

}  // namespace

void media_scanner::parse_atoms(prop::set& set, pix::image& cover, std::span<const std::uint8_t> bytes,
                                box_path& path, int depth)
{
    std::size_t offset = 0;
    while (bytes.size() - offset >= 4) {
        const std::uint32_t size = te::load_be32(bytes.data() + offset);
        if (size == 0) {
            offset += 4;  // steps over the version and flags of a "meta" box
            continue;
        }
        if (size < 8 || size > bytes.size() - offset)
            return;
        const std::uint32_t type = te::load_be32(bytes.data() + offset + 4);
        const bytes_t payload = bytes.subspan(offset + 8, size - 8);
        if (is_container(type)) {
            if (size > 8 && depth < max_box_depth) {
                path[static_cast<std::size_t>(depth)] = type;
                parse_atoms(set, cover, payload, path, depth + 1);
            }
        } else if (type == box("data")) {
            if (depth >= 2 && size > 16)
                read_item_data(path[static_cast<std::size_t>(depth - 1)], payload.subspan(8), cover, set);
        } else {
            read_leaf(type, payload, set);
        }
        offset += size;
    }
}

bool media_scanner::read_mp4(const te::byte_source_i& source, pix::image& cover, prop::set& set)
{
    const std::uint64_t file_size = source.size();
    std::uint64_t position = 0;
    while (position < file_size) {
        const std::uint64_t left = file_size - position;
        std::uint8_t header[16];
        if (left < 8 || !source.read(position, std::span(header).first(8)))
            return false;
        std::uint64_t size = te::load_be32(header);
        const std::uint32_t type = te::load_be32(header + 4);
        std::uint64_t header_size = 8;
        if (size == 1) {
            if (left < 16 || !source.read(position + 8, std::span(header).subspan(8)))
                return false;
            size = std::max<std::uint64_t>(te::load_be64(header + 8), 16);
            header_size = 16;
        } else if (size == 0) {
            size = left;
        } else if (size < 8) {
            size = 8;
        }
        const std::uint64_t in_file = std::min(size, left);  // the payload is cut to what the file holds
        const std::uint64_t payload = in_file > header_size ? in_file - header_size : 0;
        const std::uint64_t start = position + header_size;
        if (type == box("uuid") && payload >= 16) {
            std::uint8_t id[16];
            if (!source.read(start, id))
                return false;
            if (std::equal(std::begin(id), std::end(id), std::begin(xmp_uuid)))
                if (const auto packet = te::whole(source).bytes(start + 16, payload - 16, max_xmp_size))
                    metadata_xmp::parse(set, *packet);
        } else if (type == box("moov") && payload > 0) {
            if (const auto moov = te::whole(source).bytes(start, payload, max_moov_size)) {
                box_path path{};
                path[0] = type;
                parse_atoms(set, cover, *moov, path, 1);
            }
        }
        if (size >= left)
            break;
        position += size;
    }
    return true;
}

void media_scanner::split_keywords(std::string_view text, prop::set& set)
{
    std::string piece;
    char quote = 0;
    const auto add_piece = [&] {
        const str::cached tag = str::cache_trimmed(piece.data(), static_cast<std::ptrdiff_t>(piece.size()));
        if (!tag.empty())
            set.set_text(prop::tag, tag);
        piece.clear();
    };
    for (const char c : text) {
        if (c == '"' || c == '\'') {
            if (quote == 0)
                quote = c;
            else if (quote == c)
                quote = 0;
            else
                piece += c;
            continue;
        }
        if ((c == ';' || c == ',') && quote == 0) {
            add_piece();
            continue;
        }
        piece += c;
    }
    add_piece();
}
