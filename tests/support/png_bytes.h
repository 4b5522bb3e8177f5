// tests/support/png_bytes.h: small PNG files made byte by byte, with the
// text chunks a test needs (thumbnail caches keep their facts there).
#pragma once

#include "foundation/digests.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using png_chunk = std::pair<std::string, std::string>;  // type, data

inline void append_u32be(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// One chunk: length, type, data, CRC-32 of type and data.
inline void append_png_chunk(std::string& out, std::string_view type, std::string_view data)
{
    append_u32be(out, static_cast<std::uint32_t>(data.size()));
    const std::string crc_part = std::string(type) + std::string(data);
    out += crc_part;
    append_u32be(out, te::crc32(crc_part.data(), crc_part.size()));
}

// A "tEXt" chunk's data: keyword, NUL, text.
inline std::string png_text(std::string_view keyword, std::string_view text)
{
    return std::string(keyword) + '\0' + std::string(text);
}

// A black 8-bit grey PNG of `width` x `height` (its pixels in one stored
// zlib block, so at most 64 KiB of them) with `chunks` between IHDR and
// IDAT.
inline std::string png_bytes(std::uint32_t width, std::uint32_t height, const std::vector<png_chunk>& chunks = {})
{
    const std::size_t raw_size = height * (1 + width);
    if (raw_size > 0xFFFF)
        throw std::invalid_argument("png_bytes: picture too large for one stored block");
    std::string out = "\x89PNG\r\n\x1A\n";
    std::string header;
    append_u32be(header, width);
    append_u32be(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, grey, deflate, no filter, no interlace
    append_png_chunk(out, "IHDR", header);
    for (const auto& [type, data] : chunks)
        append_png_chunk(out, type, data);
    std::string zlib = "\x78\x01\x01";
    const auto size = static_cast<std::uint16_t>(raw_size);
    zlib += static_cast<char>(size & 0xFF);
    zlib += static_cast<char>(size >> 8);
    zlib += static_cast<char>(~size & 0xFF);
    zlib += static_cast<char>((~size >> 8) & 0xFF);
    zlib += std::string(raw_size, '\0');
    append_u32be(zlib, (static_cast<std::uint32_t>(raw_size % 65521) << 16) | 1);  // Adler-32 of zeros
    append_png_chunk(out, "IDAT", zlib);
    append_png_chunk(out, "IEND", "");
    return out;
}

}  // namespace test_support
