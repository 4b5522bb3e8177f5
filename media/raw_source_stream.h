// media/raw_source_stream.h: a LibRaw data stream over a byte source (a file
// read with positioned reads, or bytes in memory), so that LibRaw reads only
// the parts of a raw file it seeks to: its directories and, for a preview,
// the preview's bytes, never the whole sensor data. Behaves as LibRaw's own
// buffer stream does (positions clamped to 0..size, short reads at the end,
// gets and scanf_one over the bytes from the position). LibRaw reads its
// directories a few bytes at a time, so reads smaller than a block are
// served from the file's head (its first 64 KB, where most raw files keep
// their first directories and maker notes, read in one go) and from a few
// cached blocks elsewhere (16 KB each), each read from the source once;
// larger reads go to the source directly. A read the source refuses (a file
// cut short meanwhile) reads nothing, and a block it refused once is not
// asked for again. Lossless JPEG and JPEG 2000 sources are not offered
// (jpeg_src and make_jas_stream fail): developing the sensor data takes the
// file's bytes in memory. One thread at a time, like LibRaw.
#pragma once

#include "metadata/byte_source.h"

#include <libraw/libraw_datastream.h>

#include <array>
#include <cstdint>
#include <vector>

namespace pix::raw {

class source_stream final : public LibRaw_abstract_datastream {
public:
    static constexpr std::uint64_t default_block_size = 16 * 1024;
    static constexpr std::uint64_t default_head_blocks = 4;

    // Reads `source`, which must outlive the stream: its first `head_blocks`
    // blocks (at least 1) at once, the rest in blocks of `block_size` bytes
    // (at least 1).
    explicit source_stream(const te::byte_source_i& source, std::uint64_t block_size = default_block_size,
                           std::uint64_t head_blocks = default_head_blocks);

    // Reads the head (every LibRaw parser starts there); false when the
    // source is empty or refuses it, and then LibRaw cannot open the
    // stream: the caller need not make a LibRaw processor for it.
    [[nodiscard]] bool read_head();

    int valid() override { return 1; }
    int read(void* into, size_t size, size_t count) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override { return static_cast<INT64>(m_position); }
    INT64 size() override { return static_cast<INT64>(m_source.size()); }
    int get_char() override;
    char* gets(char* into, int size) override;
    int scanf_one(const char* format, void* into) override;
    int eof() override { return m_position >= m_source.size(); }
    void* make_jas_stream() override { return nullptr; }

private:
    struct block {
        std::uint64_t index = UINT64_MAX;  // the first block it holds; UINT64_MAX: nothing
        bool readable = false;  // false: the source refused it
        std::uint64_t last_use = 0;
        std::vector<std::uint8_t> bytes;
    };

    // The block `index`: the head for the blocks it covers, else a cached
    // block (read from the source when not cached, into the least recently
    // used slot); null when the source refuses it.
    const block* cached(std::uint64_t index);
    // Reads `count` bytes from block `index` on into `b`.
    void fill(block& b, std::uint64_t index, std::uint64_t count);
    // Copies `count` bytes at `offset` (which lie within the source) into
    // `into` through the cached blocks; false, with `into` unspecified, when
    // a block cannot be read.
    [[nodiscard]] bool copy(std::uint64_t offset, std::uint8_t* into, std::uint64_t count);

    const te::byte_source_i& m_source;
    std::uint64_t m_block_size;
    std::uint64_t m_head_blocks;
    block m_head;  // index 0, head_blocks blocks long
    std::uint64_t m_position = 0;  // 0..size
    std::uint64_t m_uses = 0;
    std::array<block, 4> m_blocks;
};

}  // namespace pix::raw
