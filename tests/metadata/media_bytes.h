// tests/metadata/media_bytes.h: byte builders for small ID3, RIFF and MP4
// structures, so that each test shows the bytes its case is about, and the
// helpers the media reader tests share.
#pragma once

#include "foundation/date.h"
#include "foundation/file_path.h"
#include "metadata/format_reader.h"
#include "metadata/image.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media_bytes {

using bytes = std::vector<std::uint8_t>;

// The bytes of tests/fixtures/media/`name`.
inline bytes load_fixture(const char* name)
{
    std::ifstream in(std::string(TSV_FIXTURES_DIR) + "/media/" + name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

// What a reader made of a file.
struct scanned_file {
    bool done = false;
    std::string failure;  // what the reader said when it failed; empty when done
    prop::set set;
    pix::image cover;
};

// `reader` over `file` held in memory (no path).
inline scanned_file read_bytes(te::format_reader reader, const bytes& file, prop::set set = {})
{
    const te::memory_source source(file);
    const te::file_path no_path;
    scanned_file r;
    r.set = std::move(set);
    const platform::result<void> read = reader(te::reader_input{source, no_path}, r.cover, r.set);
    r.done = read.ok();
    r.failure = read.text();
    return r;
}

// The text of `key` in `set`, "(none)" when it has none.
inline std::string text(const prop::set& set, const prop::key* key) { return set.get_text(key, "(none)"); }

// Reads cuts of `file` (every size below `fine`, then every `step`-th) with
// `reader` and checks each against the whole file: a cut may lose values but
// never invents one, so every key it gives is one the whole file gives, and
// each of the `single_source` text keys (read from one place in the file) is
// either missing or the whole file's value.
inline void expect_cuts_lose_but_never_invent(te::format_reader reader, const bytes& file, std::size_t fine,
                                              std::size_t step, std::initializer_list<const prop::key*> single_source)
{
    const scanned_file whole = read_bytes(reader, file);
    ASSERT_TRUE(whole.done);
    for (std::size_t size = 0; size < file.size(); size += (size < fine ? 1 : step)) {
        SCOPED_TRACE(size);
        const scanned_file cut = read_bytes(reader, bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
        for (const prop::key_val& entry : cut.set) {
            if (entry.is_empty())
                continue;
            const bool in_whole = std::any_of(whole.set.begin(), whole.set.end(),
                                              [&](const prop::key_val& w) { return w.key == entry.key; });
            EXPECT_TRUE(in_whole) << entry.key->name;
        }
        for (const prop::key* key : single_source) {
            const std::string got = text(cut.set, key);
            if (got == "(none)")
                continue;
            EXPECT_EQ(got, text(whole.set, key)) << key->name;
        }
    }
}

// A calendar time that must exist.
inline te::date_t date_of(int y, int mo, int d, int h, int mi, int s)
{
    return *te::date_t::from_civil(te::civil_time{y, mo, d, h, mi, s, 0});
}

inline bytes of(std::string_view text) { return bytes(text.begin(), text.end()); }

inline bytes operator+(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bytes be32(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
inline bytes be16(std::uint16_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
inline bytes le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
inline bytes le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
inline bytes syncsafe(std::uint32_t v)
{
    return {std::uint8_t(v >> 21 & 0x7F), std::uint8_t(v >> 14 & 0x7F), std::uint8_t(v >> 7 & 0x7F), std::uint8_t(v & 0x7F)};
}

// One ID3v2 frame of version 3 (plain size) or 4 (syncsafe size).
inline bytes id3_frame(std::string_view id, const bytes& body, int version = 3, std::uint8_t flags2 = 0)
{
    const auto size = static_cast<std::uint32_t>(body.size());
    return of(id) + (version == 4 ? syncsafe(size) : be32(size)) + bytes{0, flags2} + body;
}

// A text frame body: encoding byte, then the bytes.
inline bytes text_body(std::uint8_t encoding, const bytes& text) { return bytes{encoding} + text; }

// An ID3v2 tag of `version` around `frames`, followed by `after` (audio).
inline bytes id3_tag(const bytes& frames, int version = 3, const bytes& after = {}, std::uint8_t flags = 0)
{
    return of("ID3") + bytes{std::uint8_t(version), 0, flags} + syncsafe(static_cast<std::uint32_t>(frames.size())) +
           frames + after;
}

// A 128-byte ID3v1 block.
inline bytes id3v1(std::string_view title, std::string_view artist, std::string_view album, std::string_view year,
                   std::string_view comment, std::uint8_t track, std::uint8_t genre)
{
    bytes tag = of("TAG");
    const auto field = [&](std::string_view text, std::size_t size) {
        bytes f(size, 0);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(size, text.size())), f.begin());
        tag = tag + f;
    };
    field(title, 30);
    field(artist, 30);
    field(album, 30);
    field(year, 4);
    field(comment, 28);
    tag = tag + bytes{0, track, genre};
    return tag;
}

// A RIFF chunk, padded to an even size.
inline bytes chunk(std::string_view id, const bytes& payload)
{
    bytes c = of(id) + le32(static_cast<std::uint32_t>(payload.size())) + payload;
    if (payload.size() % 2)
        c.push_back(0);
    return c;
}
inline bytes list(std::string_view type, const bytes& chunks)
{
    return of("LIST") + le32(static_cast<std::uint32_t>(chunks.size() + 4)) + of(type) + chunks;
}
inline bytes riff(const bytes& chunks)
{
    return of("RIFF") + le32(static_cast<std::uint32_t>(chunks.size() + 4)) + of("AVI ") + chunks;
}

// A 56-byte AVI stream header.
inline bytes strh(std::string_view type, std::string_view handler, std::uint32_t scale, std::uint32_t rate,
                  std::uint32_t length, std::int16_t width = 0, std::int16_t height = 0)
{
    return chunk("strh", of(type) + of(handler) + bytes(12, 0) + le32(scale) + le32(rate) + le32(0) +
                             le32(length) + bytes(12, 0) + le16(0) + le16(0) + le16(std::uint16_t(width)) +
                             le16(std::uint16_t(height)));
}

// An 18-byte WAVEFORMATEX.
inline bytes wave_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    return chunk("strf", le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
                             le16(std::uint16_t(channels * bits / 8)) + le16(bits) + le16(0));
}

// An MP4 box with a 32-bit size.
inline bytes box(std::string_view type, const bytes& payload)
{
    return be32(static_cast<std::uint32_t>(payload.size() + 8)) + of(type) + payload;
}

// An iTunes item: the item box around a "data" box (type indicator, locale).
inline bytes item(std::string_view type, const bytes& value, std::uint32_t indicator = 1)
{
    return box(type, box("data", be32(indicator) + be32(0) + value));
}

// "moov/udta/meta/ilst" around items; meta carries its version and flags.
inline bytes ilst_movie(const bytes& items)
{
    return box("moov", box("udta", box("meta", be32(0) + box("hdlr", bytes(25, 0)) + box("ilst", items))));
}

// A QuickTime user-data text box: 16-bit length, language, text.
inline bytes user_text(std::string_view type, std::string_view text)
{
    return box(type, be16(static_cast<std::uint16_t>(text.size())) + be16(0x15C7) + of(text));
}

}  // namespace media_bytes
