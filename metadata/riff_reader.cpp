// metadata/riff_reader.cpp: AVI files through their RIFF chunks.
//
// A flat walk: "RIFF" and "LIST" headers are stepped into (the "movi" list
// with the media data is stepped over whole), every other chunk is looked at
// by its id and skipped. Stream headers give duration, codec and frame size,
// the audio format that follows an audio stream header gives the audio
// properties, INFO chunks the texts, "IDIT" the recording date.
#include "metadata/media_scanner.h"

#include "metadata/byte_order.h"
#include "foundation/date.h"
#include "foundation/arithmetic.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "metadata/media_tables.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"
#include "metadata/xmp_reader.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr std::uint64_t max_text_size = 65536;
constexpr std::uint64_t max_xmp_size = 16 * 1024 * 1024;
constexpr std::uint32_t cc(const char (&c)[5]) { return media_tables::fourcc(c); }

// Up to `count` bytes of the chunk payload at `offset` (`size` bytes long)
// into a zero-filled buffer of `count` bytes; nothing when the read fails.
template <std::size_t count>
std::optional<std::array<std::uint8_t, count>> read_head(const te::byte_source_i& source, std::uint64_t offset,
                                                         std::uint64_t size)
{
    std::array<std::uint8_t, count> bytes{};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, count));
    if (!source.read(offset, std::span(bytes).first(wanted)))
        return std::nullopt;
    return bytes;
}

void read_video_stream_header(const std::array<std::uint8_t, 56>& h, prop::set& set)
{
    const std::uint64_t scale = te::load_le32(&h[20]);
    const std::uint64_t rate = te::load_le32(&h[24]);
    const std::uint64_t length = te::load_le32(&h[32]);
    if (scale != 0 && rate != 0 && length != 0)
        set.set_int(prop::duration, te::round(static_cast<double>(scale * length) / static_cast<double>(rate)));
    set.set_text(prop::video_codec, media_scanner::codec_name(te::load_le32(&h[4])));
    const int width = static_cast<std::int16_t>(te::load_le16(&h[52])) - static_cast<std::int16_t>(te::load_le16(&h[48]));
    const int height = static_cast<std::int16_t>(te::load_le16(&h[54])) - static_cast<std::int16_t>(te::load_le16(&h[50]));
    set.set_pair(prop::dimensions, width, height);
    set.set_real(prop::megapixels, static_cast<float>(static_cast<double>(width) * height / 1048576.0));
}

void read_audio_format(const std::array<std::uint8_t, 18>& f, prop::set& set)
{
    const std::uint16_t tag = te::load_le16(&f[0]);
    const int channels = te::load_le16(&f[2]);
    const int bits = te::load_le16(&f[14]);
    if (const char* name = media_tables::wave_codec(tag)) {
        set.set_text(prop::audio_codec, str::string_pool::instance().intern_static(name));
    } else {
        const std::uint8_t chars[] = {static_cast<std::uint8_t>(tag >> 8), static_cast<std::uint8_t>(tag & 0xFF)};
        std::string text;
        for (const std::uint8_t c : chars)
            if (c != 0)
                text += str::utf8_or_latin1(std::string_view(reinterpret_cast<const char*>(&c), 1));
        set.set_string(prop::audio_codec, text);
    }
    set.set_int(prop::channels, channels);
    set.set_int(prop::sample_rate, static_cast<std::int32_t>(te::load_le32(&f[4])));
    const char* depth = bits == 8 ? "8bit" : bits == 16 ? "16bit" : bits == 32 ? "32bit" : "";
    set.set_string(prop::audio_format, media_tables::audio_format(depth, channels));
}

int month_of(const char* name)
{
    static constexpr const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i)
        if (str::icmp(name, months[i]) == 0)
            return i + 1;
    return 0;
}

// The recording date of an "IDIT" chunk: "WED JAN 14 10:20:30 2009" (with or
// without a colon before the year), "2009-01-14T10:20:30",
// "2009:01:14 10:20:30", or a date alone at midnight.
std::optional<te::date_t> parse_idit(const char* text)
{
    char weekday[4] = {};
    char month[4] = {};
    short y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text, "%3s %3s %hd %hd:%hd:%hd %hd", weekday, month, &d, &h, &mi, &s, &y) == 7 ||
        std::sscanf(text, "%3s %3s %hd %hd:%hd:%hd: %hd", weekday, month, &d, &h, &mi, &s, &y) == 7)
        return te::date_t::from_civil({y, month_of(month), d, h, mi, s, 0});
    if (std::sscanf(text, "%hd-%hd-%hdT%hd:%hd:%hd", &y, &mo, &d, &h, &mi, &s) == 6 ||
        std::sscanf(text, "%hd:%hd:%hd %hd:%hd:%hd", &y, &mo, &d, &h, &mi, &s) == 6)
        return te::date_t::from_civil({y, mo, d, h, mi, s, 0});
    if (std::sscanf(text, "%hd-%hd-%hd", &y, &mo, &d) == 3 || std::sscanf(text, "%hd:%hd:%hd", &y, &mo, &d) == 3)
        return te::date_t::from_civil({y, mo, d, 0, 0, 0, 0});
    return std::nullopt;
}

// What the walk keeps between chunks.
struct walk_state {
    bool audio_stream = false;  // the last stream header was of type "auds"
};

// Reads one chunk of `size` payload bytes at `payload`; false when a read fails.
bool read_chunk(const te::byte_source_i& source, std::uint32_t id, std::uint64_t payload, std::uint64_t size,
                walk_state& state, prop::set& set)
{
    switch (id) {
    case cc("strh"): {
        const auto header = read_head<56>(source, payload, size);
        if (!header)
            return false;
        state.audio_stream = te::load_le32(header->data()) == cc("auds");
        if (te::load_le32(header->data()) == cc("vids"))
            read_video_stream_header(*header, set);
        return true;
    }
    case cc("strf"): {
        if (!state.audio_stream)
            return true;
        if (size < 16)
            return false;
        const auto format = read_head<18>(source, payload, size);
        if (!format)
            return false;
        read_audio_format(*format, set);
        return true;
    }
    case cc("INAM"):
    case cc("TITL"):
    case cc("IART"):
    case cc("ICOP"):
    case cc("COMM"): {
        const auto text = te::whole(source).bytes(payload, std::min(size, max_text_size), max_text_size);
        if (!text)
            return false;
        const prop::key* key = id == cc("IART") ? prop::artist
                               : id == cc("ICOP") ? prop::copyright
                               : id == cc("COMM") ? prop::comment
                                                  : prop::title;
        set.set_text(key, tag_text::narrow(*text));
        return true;
    }
    case cc("_PMX"): {
        if (const auto packet = te::whole(source).bytes(payload, size, max_xmp_size))
            metadata_xmp::parse(set, *packet);
        return true;
    }
    case cc("IDIT"): {
        auto text = read_head<64>(source, payload, std::min<std::uint64_t>(size, 63));
        if (!text)
            return false;
        const auto date = parse_idit(reinterpret_cast<const char*>(text->data()));
        if (date && date->is_valid() && set.is_null(prop::created))
            set.set_date(prop::created, *date);
        return true;
    }
    default: return true;
    }
}

}  // namespace

bool media_scanner::read_avi(const te::byte_source_i& source, prop::set& set)
{
    const std::uint64_t file_size = source.size();
    walk_state state;
    std::uint64_t position = 0;
    while (position < file_size) {
        std::uint8_t header[8];
        if (!source.read(position, header))
            return false;
        const std::uint32_t id = te::load_le32(header);
        const std::uint64_t size = te::load_le32(header + 4);
        if (size == 0)
            return false;
        if (id == cc("RIFF") || id == cc("LIST")) {
            std::uint8_t type[4] = {};
            if (id == cc("LIST") && !source.read(position + 8, type))
                return false;
            if (te::load_le32(type) != cc("movi")) {
                position += 12;
                continue;
            }
        } else if (!read_chunk(source, id, position + 8, std::min(size, file_size - std::min(file_size, position + 8)),
                               state, set)) {
            return false;
        }
        position += 8 + size + (size & 1);
    }
    return true;
}

str::cached media_scanner::codec_name(std::uint32_t code)
{
    if (const char* name = media_tables::video_codec(code))
        return str::string_pool::instance().intern_static(name);
    return str::string_pool::instance().intern(media_tables::code_text(code));
}
