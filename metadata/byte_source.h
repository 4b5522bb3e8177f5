// metadata/byte_source.h: bounded random access to the bytes of a file or of
// a buffer, for the metadata parsers. A parser never touches memory it was
// not handed: it asks a source for a range, and the source refuses any range
// that does not lie wholly inside it. All offsets and lengths are 64-bit and
// checked before a read, so no input can make a parser read out of range.
// Sources are not thread-safe; make one per thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace te {

// Random access to a sequence of bytes.
class byte_source_i {
public:
    virtual ~byte_source_i() = default;

    // Total number of bytes.
    virtual std::uint64_t size() const = 0;

    // Copies out.size() bytes starting at `offset` into `out`. False (with
    // `out` unspecified) when the range runs past size() or the read fails.
    [[nodiscard]] virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// A source over bytes held in memory; the caller keeps them alive.
class memory_source final : public byte_source_i {
public:
    explicit memory_source(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

    // The bytes themselves.
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

private:
    std::span<const std::uint8_t> m_bytes;
};

// True when [offset, offset + length) lies within `size` bytes (no overflow).
constexpr bool range_fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// A window of a source: `length` bytes from `base`, read in one byte order.
// Offsets passed to its readers are relative to `base`; every read is checked
// against the window (and by the source against the whole source).
struct byte_window {
    const byte_source_i* source = nullptr;
    std::uint64_t base = 0;
    std::uint64_t length = 0;
    bool big_endian = false;

    // True when [offset, offset + count) lies inside the window.
    bool contains(std::uint64_t offset, std::uint64_t count) const
    {
        return range_fits(offset, count, length);
    }

    // Copies out.size() bytes at `offset`; false when outside the window or unreadable.
    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> out) const;

    // The numbers at `offset` in the window's byte order; none when outside
    // the window or unreadable (a file that shrank while it is read).
    [[nodiscard]] std::optional<std::uint8_t> u8(std::uint64_t offset) const;
    [[nodiscard]] std::optional<std::uint16_t> u16(std::uint64_t offset) const;
    [[nodiscard]] std::optional<std::uint32_t> u32(std::uint64_t offset) const;
    [[nodiscard]] std::optional<std::uint64_t> u64(std::uint64_t offset) const;

    // The four bytes at `offset` as a four-character code (see fourcc), in
    // file order whatever the window's byte order; none when unreadable.
    [[nodiscard]] std::optional<std::uint32_t> code(std::uint64_t offset) const;

    // `count` bytes at `offset`; none when outside the window, unreadable, or
    // when `count` exceeds `limit` (so a forged length never allocates much).
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> bytes(std::uint64_t offset, std::uint64_t count,
                                                   std::uint64_t limit) const;

    // True when the bytes at `offset` equal `expected`.
    bool matches(std::uint64_t offset, std::span<const std::uint8_t> expected) const;

    // The sub-window of `count` bytes at `offset` (same byte order); an empty
    // window when it does not lie inside this one.
    byte_window sub(std::uint64_t offset, std::uint64_t count) const;
};

// A range of a source found by a scan: `size` bytes from `offset`.
struct byte_block {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;

    bool empty() const { return size == 0; }
    friend bool operator==(const byte_block&, const byte_block&) = default;
};

// The bytes of `block` inside `bytes`; empty when the block does not lie in them.
std::span<const std::uint8_t> bytes_of(std::span<const std::uint8_t> bytes, byte_block block);

// A little-endian window over a whole source.
byte_window whole(const byte_source_i& source);

// A four-character code ("moov", "RIFF", "TIT2") as one number: the
// characters in file order, the first in the low byte, so that codes read by
// byte_window::code compare equal to it. Write 0xA9 as "\xA9" "nam".
constexpr std::uint32_t fourcc(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8
        | std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

// Bytes of a text literal, without its terminating NUL.
template <std::size_t N>
std::span<const std::uint8_t> literal_bytes(const char (&text)[N])
{
    return {reinterpret_cast<const std::uint8_t*>(text), N - 1};
}

}  // namespace te
