// commands/command_depth.h: the two process-wide counters that say a
// command (or a tracked menu) is in progress. While interaction_depth is
// not 0 the cursor and the media controls stay shown; while command_depth
// is not 0 a slideshow or a played item does not advance on its own.
// depth_guard raises a counter for its lifetime and lowers it on every way
// out, exceptions included.
#pragma once

#include "foundation/no_copy.h"

#include <atomic>
#include <cstdint>

namespace te {

std::atomic<std::int32_t>& interaction_depth();
std::atomic<std::int32_t>& command_depth();

class depth_guard : public no_copy {
public:
    // Raises `counter` until the guard goes.
    explicit depth_guard(std::atomic<std::int32_t>& counter) : m_counter(counter) { m_counter.fetch_add(1); }
    ~depth_guard() override { m_counter.fetch_sub(1); }

private:
    std::atomic<std::int32_t>& m_counter;
};

}  // namespace te
