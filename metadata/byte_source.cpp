// metadata/byte_source.cpp: bounds-checked reads from a byte source.
#include "metadata/byte_source.h"

#include <cstring>

namespace te {

// Reads bytes and fixed-width numbers from a source, giving a failure instead of touching bytes
// outside the stated range. A byte_window turns its own offsets into source offsets by adding its
// base, and its number readers all go through its read, so the bounds are tested in one place.
// Windows point at their source without owning it, so the source must outlive them.
bool memory_source::read(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (!range_fits(offset, out.size(), m_bytes.size()))
        return false;
    if (!out.empty())
        std::memcpy(out.data(), m_bytes.data() + offset, out.size());
    return true;
}

bool byte_window::read(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (!source || !contains(offset, out.size()))
        return false;
    return source->read(base + offset, out);
}

std::optional<std::uint8_t> byte_window::u8(std::uint64_t offset) const
{
    std::uint8_t b[1];
    if (!read(offset, b))
        return std::nullopt;
    return b[0];
}

std::optional<std::uint16_t> byte_window::u16(std::uint64_t offset) const
{
    std::uint8_t b[2];
    if (!read(offset, b))
        return std::nullopt;
    return big_endian ? static_cast<std::uint16_t>(b[0] << 8 | b[1])
                      : static_cast<std::uint16_t>(b[1] << 8 | b[0]);
}

std::optional<std::uint32_t> byte_window::u32(std::uint64_t offset) const
{
    std::uint8_t b[4];
    if (!read(offset, b))
        return std::nullopt;
    if (big_endian)
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}

std::optional<std::uint64_t> byte_window::u64(std::uint64_t offset) const
{
    const auto first = u32(offset);
    const auto second = u32(offset + 4);
    if (!first || !second)
        return std::nullopt;
    // Each half is already decoded in the window's byte order; this only decides which half is the
    // high one.
    return big_endian ? std::uint64_t{*first} << 32 | *second : std::uint64_t{*second} << 32 | *first;
}

std::optional<std::uint32_t> byte_window::code(std::uint64_t offset) const
{
    std::uint8_t b[4];
    if (!read(offset, b))
        return std::nullopt;
    // Ignores big_endian: the first byte is always the lowest, so the bytes "RIFF" give 0x46464952
    // in any window.
    return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}

std::optional<std::vector<std::uint8_t>> byte_window::bytes(std::uint64_t offset, std::uint64_t count,
                                                            std::uint64_t limit) const
{
    // Tested before allocating, so a count taken from a file cannot demand more than `limit`
    // bytes.
    if (count > limit || !contains(offset, count))
        return std::nullopt;
    std::vector<std::uint8_t> out(count);
    if (!read(offset, out))
        return std::nullopt;
    return out;
}

bool byte_window::matches(std::uint64_t offset, std::span<const std::uint8_t> expected) const
{
    std::uint8_t buffer[64];
    // More than 64 expected bytes never match, whatever the source holds.
    if (expected.size() > sizeof buffer)
        return false;
    const std::span<std::uint8_t> got(buffer, expected.size());
    return read(offset, got) && std::memcmp(buffer, expected.data(), expected.size()) == 0;
}

byte_window byte_window::sub(std::uint64_t offset, std::uint64_t count) const
{
    // A part that does not fit becomes an empty window, not a shortened one.
    if (!contains(offset, count))
        return byte_window{source, base, 0, big_endian};
    return byte_window{source, base + offset, count, big_endian};
}

std::span<const std::uint8_t> bytes_of(std::span<const std::uint8_t> bytes, byte_block block)
{
    // A block reaching past the end gives an empty span, just as an empty block does.
    if (!range_fits(block.offset, block.size, bytes.size()))
        return {};
    return bytes.subspan(block.offset, block.size);
}

byte_window whole(const byte_source_i& source)
{
    // Starts as little-endian; a caller reading big-endian data has to set the flag.
    return byte_window{&source, 0, source.size(), false};
}

}  // namespace te
