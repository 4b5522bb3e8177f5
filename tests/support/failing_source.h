// tests/support/failing_source.h: a byte source that misbehaves like a file
// that shrinks or breaks while it is read, for the readers' failure paths.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <span>

namespace test_support {

class failing_source final : public te::byte_source_i {
public:
    enum class mode {
        truncated,    // reads reaching past `limit` fail; size() still reports the whole
        read_budget,  // once `limit` bytes were read in all, every read fails
    };

    failing_source(std::span<const std::uint8_t> bytes, mode how, std::uint64_t limit)
        : m_bytes(bytes), m_mode(how), m_limit(limit)
    {
    }

    std::uint64_t size() const override { return m_bytes.size(); }

    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        if (m_mode == mode::truncated && !te::range_fits(offset, out.size(), m_limit))
            return false;
        if (m_mode == mode::read_budget) {
            if (out.size() > m_limit - m_read)
                return false;
            m_read += out.size();
        }
        return te::memory_source(m_bytes).read(offset, out);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    mode m_mode;
    std::uint64_t m_limit;
    mutable std::uint64_t m_read = 0;  // bytes handed out so far
};

}  // namespace test_support
