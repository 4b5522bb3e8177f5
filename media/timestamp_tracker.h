// media/timestamp_tracker.h: picks, for each decoded frame, the more
// trustworthy of its presentation and decoding timestamps: the one that
// has gone backwards (or stood still) less often so far. Unlike FFmpeg's own
// tools, a missing value does not reset the other's history, and when both
// are missing the last known value is reused. One thread at a time.
#pragma once

#include <cstdint>

namespace te {

class timestamp_tracker {
public:
    // FFmpeg's AV_NOPTS_VALUE: no timestamp.
    static constexpr std::int64_t none = INT64_MIN;

    // Forgets every value seen.
    void reset();

    // Records `pts` and `dts` (either may be `none`) and returns the
    // timestamp to use for the frame, `none` when there is none at all.
    std::int64_t best(std::int64_t pts, std::int64_t dts);

private:
    std::int64_t m_faulty_pts = 0;  // presentation timestamps that did not increase
    std::int64_t m_faulty_dts = 0;  // decoding timestamps that did not increase
    std::int64_t m_last_pts = none;
    std::int64_t m_last_dts = none;
};

}  // namespace te
