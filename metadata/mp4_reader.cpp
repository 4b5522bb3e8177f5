// metadata/mp4_reader.cpp: the MP4/QuickTime family through its box tree.
//
// The top level is walked in the file: the XMP "uuid" box is read and the
// tree of the "moov" box walked through checked reads of the file (only the
// small leaves and item values are loaded); the media data is never touched.
// Inside "moov" the walk descends into the containers that lead to track
// headers, sample descriptions and the iTunes item list, at most 64 levels
// deep; a box whose size runs past its parent, or a read that fails, ends
// that level.
#include "metadata/media_scanner.h"

#include "foundation/date.h"
#include "foundation/arithmetic.h"
#include "foundation/blob.h"
#include "foundation/text_format.h"
#include "metadata/media_tables.h"
#include "metadata/photo_format.h"
#include "metadata/image.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"
#include "metadata/xmp_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using te::byte_window;
using te::fourcc;

constexpr std::uint64_t max_xmp_size = 16 * 1024 * 1024;
constexpr std::uint64_t max_cover_size = 64 * 1024 * 1024;
// Item texts longer than this are cut (the string pool takes at most 1 MiB).
constexpr std::uint64_t max_text_size = 65536;
constexpr int max_box_depth = 64;

// The enclosing box types of the box being walked, outermost first.
using box_path = std::array<std::uint32_t, max_box_depth>;

constexpr std::uint8_t xmp_uuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                       0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};

bool is_container(std::uint32_t type)
{
    static constexpr std::uint32_t containers[] = {
        fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("stbl"), fourcc("udta"), fourcc("meta"),
        fourcc("ilst"), fourcc("\xA9" "nam"), fourcc("\xA9" "ART"), fourcc("\xA9" "alb"), fourcc("\xA9" "cmt"),
        fourcc("\xA9" "gen"), fourcc("\xA9" "too"), fourcc("\xA9" "wrt"), fourcc("\xA9" "enc"), fourcc("aART"),
        fourcc("covr"), fourcc("cprt"), fourcc("desc"), fourcc("ldes"), fourcc("gnre"), fourcc("disk"),
        fourcc("trkn"), fourcc("keyw"), fourcc("rate"), fourcc("stik"), fourcc("tvsh"), fourcc("tvsn"),
        fourcc("tves"),
    };
    return std::find(std::begin(containers), std::end(containers), type) != std::end(containers);
}

// The key of an item whose data is plain text; null for other items.
const prop::key* text_item_key(std::uint32_t item)
{
    switch (item) {
    case fourcc("\xA9" "nam"): return prop::title;
    case fourcc("\xA9" "ART"): return prop::artist;
    case fourcc("\xA9" "alb"): return prop::album;
    case fourcc("\xA9" "cmt"): return prop::comment;
    case fourcc("\xA9" "gen"): return prop::genre;
    case fourcc("\xA9" "too"): return prop::encoding_tool;
    case fourcc("\xA9" "wrt"): return prop::composer;
    case fourcc("\xA9" "enc"): return prop::encoder;
    case fourcc("aART"): return prop::album_artist;
    case fourcc("cprt"): return prop::copyright;
    case fourcc("desc"): return prop::description;
    case fourcc("ldes"): return prop::synopsis;
    case fourcc("tvsh"): return prop::show;
    default: return nullptr;
    }
}

str::cached static_text(const char* text) { return str::string_pool::instance().intern_static(text); }

// Up to `limit` bytes from the start of `value`; none when the read fails.
std::optional<std::vector<std::uint8_t>> head_of(const byte_window& value, std::uint64_t limit)
{
    return value.bytes(0, std::min(value.length, limit), limit);
}

// The item's text, cut at its first NUL, trimmed; empty when unreadable.
str::cached item_text(const byte_window& value)
{
    const auto bytes = head_of(value, max_text_size);
    return bytes ? prop::tag_text::narrow(*bytes) : str::cached();
}

void read_cover(const byte_window& value, pix::image& cover)
{
    std::array<std::uint8_t, 2> head{};
    if (!value.read(0, head) || pix::detect_format(head) == pix::format_none)
        return;
    const auto bytes = value.bytes(0, value.length, max_cover_size);
    if (!bytes)
        return;
    te::blob blob;
    blob.assign(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
    cover = pix::image(blob);
}

// "rate": a percent as text; 0 is no rating (a removed rating must read back as none).
void read_rate(const byte_window& value, prop::set& set)
{
    const auto bytes = head_of(value, 64);
    if (!bytes)
        return;
    const auto nul = std::find(bytes->begin(), bytes->end(), std::uint8_t{0});
    const std::string text(bytes->begin(), nul);
    const std::int32_t percent = str::parse_digits(text);
    if (percent > 0)
        set.set_int(prop::rating, std::clamp(te::mul_div(percent, 5, 100), 1, 5));
}

// One "data" box's value `value` (big-endian) of the item `item`.
void read_item_data(std::uint32_t item, const byte_window& value, pix::image& cover, prop::set& set)
{
    if (const prop::key* key = text_item_key(item)) {
        set.set_text(key, item_text(value));
        return;
    }
    const auto number_after = [&](std::uint64_t offset, std::uint64_t need) {
        return value.length > need ? value.u16(offset).value_or(0) : 0;
    };
    switch (item) {
    case fourcc("covr"): read_cover(value, cover); return;
    case fourcc("gnre"):
        if (const auto genre = value.u8(1))
            set.set_text(prop::genre, static_text(prop::media_tables::genre(std::int64_t{*genre} - 1)));
        return;
    case fourcc("disk"):
    case fourcc("trkn"):
        set.set_pair(item == fourcc("disk") ? prop::disk : prop::track, number_after(2, 4), number_after(4, 6));
        return;
    case fourcc("keyw"): prop::media_scanner::split_keywords(item_text(value).c_str(), set); return;
    case fourcc("rate"): read_rate(value, set); return;
    case fourcc("stik"):
        if (const auto category = value.u8(0))
            set.set_int(prop::media_category, *category);
        return;
    case fourcc("tvsn"):
    case fourcc("tves"):
        set.set_int(item == fourcc("tvsn") ? prop::season : prop::episode,
                    static_cast<std::int32_t>(value.u32(0).value_or(0)));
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
void read_movie_header(const byte_window& p, bool media, prop::set& set)
{
    const auto version = p.u8(0);
    const bool v1 = version == std::uint8_t{1};
    const std::uint64_t need = media ? (v1 ? 36 : 24) : (v1 ? 112 : 100);
    if (!version || *version > 1 || p.length < need)
        return;
    // A 32-bit or (version 1) 64-bit number at `v0` or `v1_offset`.
    const auto time_field = [&](std::uint64_t v0, std::uint64_t v1_offset) -> std::optional<std::uint64_t> {
        if (v1)
            return p.u64(v1_offset);
        return p.u32(v0);
    };
    const auto scale = p.u32(v1 ? 20 : 12);
    const auto duration = time_field(16, 24);
    if (!scale || !duration)
        return;
    if (const auto seconds = header_seconds(*duration, *scale))
        set.set_int(prop::duration, *seconds);
    if (!media)
        return;
    const auto created = time_field(4, 4);
    const auto date = created ? date_since_1904(*created) : std::nullopt;
    if (date && date->is_valid() && set.is_null(prop::created))
        set.set_date(prop::created, *date);
}

// tkhd: the display matrix's rotation as an EXIF orientation.
void read_track_header(const byte_window& p, prop::set& set)
{
    const auto version = p.u8(0);
    const bool v1 = version == std::uint8_t{1};
    if (!version || *version > 1 || p.length < (v1 ? 80u : 68u))
        return;
    const std::uint64_t matrix = v1 ? 52 : 40;
    int m[5] = {};
    for (const int index : {0, 1, 3, 4}) {
        const auto whole = p.u16(matrix + 4 * static_cast<std::uint64_t>(index));
        if (!whole)
            return;
        m[index] = static_cast<std::int16_t>(*whole);
    }
    const int a = m[0], b = m[1], c = m[3], d = m[4];
    if (a == 0 && b == 1 && c == -1 && d == 0)
        set.set_int(prop::orientation, 6);
    else if (a == 0 && b == -1 && c == 1 && d == 0)
        set.set_int(prop::orientation, 8);
    else if (a == -1 && b == 0 && c == 0 && d == -1)
        set.set_int(prop::orientation, 3);
}

// stsd: the first sample entry's codec and, for video, its frame size.
void read_sample_description(const byte_window& p, prop::set& set)
{
    const auto code = p.length >= 78 ? p.code(12) : std::nullopt;
    if (!code)
        return;
    if (const char* video = prop::media_tables::video_codec(*code)) {
        const auto width = p.u16(40);
        const auto height = p.u16(42);
        if (!width || !height)
            return;
        set.set_text(prop::video_codec, static_text(video));
        prop::set_picture_size(set, *width, *height);
    } else if (const char* audio = prop::media_tables::mp4_audio_codec(*code)) {
        const auto rate = p.u32(38);
        if (!rate)
            return;
        set.set_text(prop::audio_codec, static_text(audio));
        set.set_int(prop::sample_rate, static_cast<std::int32_t>(*rate));
    }
}

// The text of a QuickTime user-data text box (after its 16-bit length and
// language) or of an iTunes-style item holding a "data" box.
std::string quicktime_text(const byte_window& p)
{
    if (p.length < 4)
        return {};
    byte_window text = p.sub(4, p.length - 4);
    if (text.matches(0, te::literal_bytes("data")))
        text = text.length >= 12 ? text.sub(12, text.length - 12) : byte_window{};
    return str::text_range(item_text(text)).str();
}

void read_recording_date(const byte_window& p, prop::set& set)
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
    if (text.size() == 4 && prop::tag_text::is_number(text))
        set.set_int(prop::year, str::parse_digits(text));
}

// The "\xA9" texts that QuickTime keeps right in "udta".
bool is_user_data_text(std::uint32_t type)
{
    switch (type) {
    case fourcc("\xA9" "nam"):
    case fourcc("\xA9" "ART"):
    case fourcc("\xA9" "alb"):
    case fourcc("\xA9" "cmt"):
    case fourcc("\xA9" "gen"):
    case fourcc("\xA9" "too"):
    case fourcc("\xA9" "wrt"):
    case fourcc("\xA9" "enc"): return true;
    default: return false;
    }
}

// A QuickTime user-data text ("\xA9nam" right in "udta", as QuickTime
// writes a movie's title and comment): one or more entries of a 16-bit
// length, a 16-bit language code and that many bytes of text; the first
// entry is taken. (An item with a "data" box in "udta" is read as an item.)
void read_user_data_text(std::uint32_t type, const byte_window& p, prop::set& set)
{
    if (p.length < 4)
        return;
    const auto length = p.u16(0);
    if (!length || *length == 0 || *length > p.length - 4)
        return;
    set.set_text(text_item_key(type), item_text(p.sub(4, *length)));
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
void read_location(const byte_window& p, prop::set& set)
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

void read_leaf(std::uint32_t type, const byte_window& payload, prop::set& set)
{
    switch (type) {
    case fourcc("mvhd"): read_movie_header(payload, /*media=*/false, set); return;
    case fourcc("mdhd"): read_movie_header(payload, /*media=*/true, set); return;
    case fourcc("tkhd"): read_track_header(payload, set); return;
    case fourcc("stsd"): read_sample_description(payload, set); return;
    case fourcc("\xA9" "day"): read_recording_date(payload, set); return;
    case fourcc("\xA9" "xyz"): read_location(payload, set); return;
    case fourcc("XMP_"):
        if (const auto packet = payload.bytes(0, payload.length, max_xmp_size); packet && !packet->empty())
            prop::xmp_io::parse(*packet, set);
        return;
    default: return;
    }
}

// Walks the boxes of `range` (big-endian), the payload of the box
// path[depth - 1], into `set` and `cover`. A box is entered only while the
// path has room.
void walk_boxes(const byte_window& range, box_path& path, int depth, pix::image& cover, prop::set& set)
{
    std::uint64_t offset = 0;
    while (range.length - offset >= 4) {
        const auto size = range.u32(offset);
        if (!size)
            return;
        if (*size == 0) {
            offset += 4;  // steps over the version and flags of a "meta" box
            continue;
        }
        if (*size < 8 || *size > range.length - offset)
            return;
        const auto type = range.code(offset + 4);
        if (!type)
            return;
        const byte_window payload = range.sub(offset + 8, *size - 8);
        const bool in_user_data = depth >= 1 && path[static_cast<std::size_t>(depth - 1)] == fourcc("udta");
        if (in_user_data && is_user_data_text(*type) && !payload.matches(4, te::literal_bytes("data"))) {
            read_user_data_text(*type, payload, set);
        } else if (is_container(*type)) {
            if (*size > 8 && depth < max_box_depth) {
                path[static_cast<std::size_t>(depth)] = *type;
                walk_boxes(payload, path, depth + 1, cover, set);
            }
        } else if (*type == fourcc("data")) {
            if (depth >= 2 && *size > 16)
                read_item_data(path[static_cast<std::size_t>(depth - 1)], payload.sub(8, payload.length - 8), cover, set);
        } else {
            read_leaf(*type, payload, set);
        }
        offset += *size;
    }
}

// The failure of the walk at the top-level box at `offset`, which `is` as
// it says ("has a header cut short or unreadable").
platform::result<void> box_failure(std::uint64_t offset, const char* is)
{
    return platform::result<void>::failure(EBADMSG, "MP4: the box at offset " + std::to_string(offset) + " " + is);
}

}  // namespace

platform::result<void> prop::media_scanner::read_mp4(const te::reader_input& input, pix::image& cover, prop::set& set)
{
    byte_window file = te::whole(input.bytes);
    file.big_endian = true;
    std::uint64_t position = 0;
    while (position < file.length) {
        const std::uint64_t left = file.length - position;
        const auto size32 = left >= 8 ? file.u32(position) : std::nullopt;
        const auto type = left >= 8 ? file.code(position + 4) : std::nullopt;
        if (!size32 || !type)
            return box_failure(position, "has a header cut short or unreadable");
        std::uint64_t size = *size32;
        std::uint64_t header_size = 8;
        if (size == 1) {
            const auto size64 = left >= 16 ? file.u64(position + 8) : std::nullopt;
            if (!size64)
                return box_failure(position, "has a 64-bit size cut short or unreadable");
            size = std::max<std::uint64_t>(*size64, 16);
            header_size = 16;
        } else if (size == 0) {
            size = left;
        } else if (size < 8) {
            size = 8;
        }
        const std::uint64_t in_file = std::min(size, left);  // the payload is cut to what the file holds
        const std::uint64_t payload_size = in_file > header_size ? in_file - header_size : 0;
        const byte_window payload = file.sub(position + header_size, payload_size);
        if (*type == fourcc("uuid") && payload_size >= 16) {
            std::uint8_t id[16];
            if (!payload.read(0, id))
                return box_failure(position, "has a uuid that cannot be read");
            if (std::equal(std::begin(id), std::end(id), std::begin(xmp_uuid)))
                if (const auto packet = payload.bytes(16, payload_size - 16, max_xmp_size))
                    prop::xmp_io::parse(*packet, set);
        } else if (*type == fourcc("moov") && payload_size > 0) {
            box_path path{};
            path[0] = *type;
            walk_boxes(payload, path, 1, cover, set);
        }
        if (size >= left)
            break;
        position += size;
    }
    return {};
}

void prop::media_scanner::split_keywords(std::string_view text, prop::set& set)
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
