// media/const_buffer.h: a non-owning view of encoded bytes, what the picture
// decoders take. The owner keeps the bytes alive and unchanged while a
// decoder reads them. A plain value; any thread.
#pragma once

#include "foundation/blob.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pix {

struct const_buffer {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    const_buffer() = default;
    const_buffer(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
    // The bytes of `bytes` (no copy; `bytes` must outlive the view).
    explicit const_buffer(const te::blob& bytes) : data(bytes.data()), size(bytes.size()) {}
    explicit const_buffer(std::span<const std::uint8_t> bytes) : data(bytes.data()), size(bytes.size()) {}

    // True when there is no byte to read.
    bool empty() const { return data == nullptr || size == 0; }
    std::span<const std::uint8_t> span() const { return {data, empty() ? 0 : size}; }
};

}  // namespace pix
