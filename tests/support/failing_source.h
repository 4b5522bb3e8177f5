// tests/support/failing_source.h: a byte source that misbehaves like a file
// that shrinks or breaks while it is read, for the readers' failure paths.
//
// It also tells the next limit that could change anything: a reader whose
// reads depend only on what it was given makes the same reads, with the same
// answers, for every limit from this source's up to next_limit(), so a test
// of every limit can step straight there instead of trying each byte count.
#pragma once

#include "metadata/byte_source.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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
        note_threshold(offset, out.size());
        if (m_mode == mode::truncated && !te::range_fits(offset, out.size(), m_limit))
            return false;
        if (m_mode == mode::read_budget) {
            if (out.size() > m_limit - m_read)
                return false;
            m_read += out.size();
        }
        return te::memory_source(m_bytes).read(offset, out);
    }

    // The smallest limit above this source's at which one of the reads made
    // so far would have had the other answer; the largest number when none.
    std::uint64_t next_limit() const { return m_next_limit; }

private:
    // Notes the least limit at which a read of `count` bytes at `offset`,
    // asked now, passes the limit's check, when that lies above the limit.
    void note_threshold(std::uint64_t offset, std::uint64_t count) const
    {
        const std::uint64_t start = m_mode == mode::truncated ? offset : m_read;
        if (count > std::numeric_limits<std::uint64_t>::max() - start)
            return;  // passes at no limit
        if (start + count > m_limit)
            m_next_limit = std::min(m_next_limit, start + count);
    }

    std::span<const std::uint8_t> m_bytes;
    mode m_mode;
    std::uint64_t m_limit;
    mutable std::uint64_t m_read = 0;  // bytes handed out so far
    mutable std::uint64_t m_next_limit = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace test_support
