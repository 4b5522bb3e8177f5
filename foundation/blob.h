// foundation/blob.h: te::blob, the one byte buffer of the program (file
// contents, encoded pictures, pixels, stored thumbnails, request bodies).
//
// Copies share one block of bytes (copying costs one atomic increment), and
// every block starts on a 16-byte boundary so that pixel code may use
// 16-byte vector loads and stores. The share count is atomic: copies may be
// made and dropped on several threads at once; the bytes themselves are not
// guarded, so threads sharing a block must not write it while others read.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>

namespace te {

class blob {
public:
    static constexpr std::size_t alignment = 16;

    // Empty: size 0, no block.
    blob() = default;

    // Copies share the block; a write through one is seen through all.
    blob(const blob&) = default;
    blob& operator=(const blob&) = default;
    // Takes the block and size; the moved-from blob is left empty.
    blob(blob&& other) noexcept;
    blob& operator=(blob&& other) noexcept;

    // The byte count, and the first byte (null when no block is held).
    std::uint32_t size() const { return m_size; }
    std::uint8_t* data() const { return m_data.get(); }

    // Makes a new block of `n` bytes (16-byte aligned), copies the first
    // min(size(), n) bytes of the old block into it, and drops this blob's
    // share of the old block (other copies keep the old bytes). Bytes past
    // the copied part are not initialised. Throws std::bad_alloc when the
    // block cannot be allocated; the blob is then unchanged.
    void resize(std::uint32_t n);

    // Makes the blob a copy of the `n` bytes at `source` (which must hold
    // them); n = 0 clears it. Throws std::bad_alloc as resize does.
    void assign(const void* source, std::uint32_t n);

    // Drops the block: size 0, no block.
    void clear();

private:
    std::uint32_t m_size = 0;
    std::shared_ptr<std::uint8_t> m_data;
};

}  // namespace te
