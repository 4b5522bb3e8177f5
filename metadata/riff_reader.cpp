// metadata/riff_reader.cpp: AVI files through their RIFF chunks.
//
// A flat walk: "RIFF" and "LIST" headers are stepped into (the "movi" list
// with the media data is stepped over whole), every other chunk is looked at
// by its id and skipped. Stream headers give duration, codec and frame size,
// the audio format that follows an audio stream header gives the audio
// properties, INFO chunks the texts, "IDIT" the recording date.
#include "metadata/media_scanner.h"

#include "foundation/date.h"
#include "foundation/arithmetic.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "metadata/media_tables.h"
#include "metadata/picture_size.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "metadata/tag_text.h"
#include "metadata/xmp_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t riff_max_text_size = 65536;
constexpr std::uint64_t riff_max_xmp_size = 16 * 1024 * 1024;
using te::byte_window;
using te::fourcc;

// Up to `count` bytes from the start of `chunk` in a zero-filled buffer of
// `count` bytes (so short chunks read as zeros); none when the read fails.
std::optional<std::vector<std::uint8_t>> read_head(const byte_window& chunk, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count, 0);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.length, count));
    if (!chunk.read(0, std::span(bytes).first(wanted)))
        return std::nullopt;
    return bytes;
}

void read_video_stream_header(const byte_window& h, prop::set& set)
{
    const std::uint64_t scale = h.u32(20).value_or(0);
    const std::uint64_t rate = h.u32(24).value_or(0);
    const std::uint64_t length = h.u32(32).value_or(0);
    if (scale != 0 && rate != 0 && length != 0)
        set.set_int(prop::duration, te::round(static_cast<double>(scale * length) / static_cast<double>(rate)));
    set.set_text(prop::video_codec, prop::media_scanner::codec_name(h.code(4).value_or(0)));
    const auto coordinate = [&](std::uint64_t at) { return static_cast<std::int16_t>(h.u16(at).value_or(0)); };
    prop::set_picture_size(set, coordinate(52) - coordinate(48), coordinate(54) - coordinate(50));
}

void read_audio_format(const byte_window& f, prop::set& set)
{
    const std::uint16_t tag = f.u16(0).value_or(0);
    const int channels = f.u16(2).value_or(0);
    const int bits = f.u16(14).value_or(0);
    if (const char* name = prop::media_tables::wave_codec(tag)) {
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
    set.set_int(prop::sample_rate, static_cast<std::int32_t>(f.u32(4).value_or(0)));
    const char* depth = bits == 8 ? "8bit" : bits == 16 ? "16bit" : bits == 32 ? "32bit" : "";
    set.set_string(prop::audio_format, prop::media_tables::audio_format(depth, channels));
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

// Reads the chunk `id` whose payload is `chunk`; false when a read fails.
bool read_chunk(std::uint32_t id, const byte_window& chunk, walk_state& state, prop::set& set)
{
    switch (id) {
    case fourcc("strh"): {
        const auto head = read_head(chunk, 56);
        if (!head)
            return false;
        const te::memory_source source(*head);
        const byte_window header = te::whole(source);
        const auto type = header.code(0);
        state.audio_stream = type == fourcc("auds");
        if (type == fourcc("vids"))
            read_video_stream_header(header, set);
        return true;
    }
    case fourcc("strf"): {
        if (!state.audio_stream)
            return true;
        if (chunk.length < 16)
            return false;
        const auto head = read_head(chunk, 18);
        if (!head)
            return false;
        const te::memory_source source(*head);
        read_audio_format(te::whole(source), set);
        return true;
    }
    case fourcc("INAM"):
    case fourcc("TITL"):
    case fourcc("IART"):
    case fourcc("ICOP"):
    case fourcc("COMM"): {
        const auto text = chunk.bytes(0, std::min(chunk.length, riff_max_text_size), riff_max_text_size);
        if (!text)
            return false;
        const prop::key* key = id == fourcc("IART") ? prop::artist
                               : id == fourcc("ICOP") ? prop::copyright
                               : id == fourcc("COMM") ? prop::comment
                                                      : prop::title;
        set.set_text(key, prop::tag_text::narrow(*text));
        return true;
    }
    case fourcc("_PMX"): {
        if (const auto packet = chunk.bytes(0, chunk.length, riff_max_xmp_size))
            prop::xmp_io::parse(*packet, set);
        return true;
    }
    case fourcc("IDIT"): {
        const auto text = read_head(chunk.sub(0, std::min<std::uint64_t>(chunk.length, 63)), 64);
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

// The failure of the walk at the chunk at `offset`, which `is` as it says
// ("has size 0").
platform::result<void> chunk_failure(std::uint64_t offset, const char* is)
{
    return platform::result<void>::failure(EBADMSG, "RIFF: the chunk at offset " + std::to_string(offset) + " " + is);
}

}  // namespace

platform::result<void> prop::media_scanner::read_avi(const te::reader_input& input, pix::image&, prop::set& set)
{
    const byte_window file = te::whole(input.bytes);
    walk_state state;
    std::uint64_t position = 0;
    while (position < file.length) {
        const auto id = file.code(position);
        const auto size = file.u32(position + 4);
        if (!id || !size)
            return chunk_failure(position, "has a header cut short or unreadable");
        if (*size == 0)
            return chunk_failure(position, "has size 0");
        if (*id == fourcc("RIFF") || *id == fourcc("LIST")) {
            const auto type = *id == fourcc("LIST") ? file.code(position + 8) : std::optional<std::uint32_t>(0);
            if (!type)
                return chunk_failure(position, "is a list whose type is cut short or unreadable");
            if (*type != fourcc("movi")) {
                position += 12;
                continue;
            }
        } else {
            const std::uint64_t payload = position + 8;
            const std::uint64_t in_file = std::min<std::uint64_t>(*size, file.length - std::min(file.length, payload));
            if (!read_chunk(*id, file.sub(payload, in_file), state, set))
                return chunk_failure(position, "is cut short or unreadable");
        }
        position += 8 + std::uint64_t{*size} + (*size & 1);
    }
    return {};
}

str::cached prop::media_scanner::codec_name(std::uint32_t code)
{
    if (const char* name = prop::media_tables::video_codec(code))
        return str::string_pool::instance().intern_static(name);
    return str::string_pool::instance().intern(prop::media_tables::code_text(code));
}
