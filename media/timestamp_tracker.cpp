// media/timestamp_tracker.cpp: the choice between presentation and decoding
// timestamps.
#include "media/timestamp_tracker.h"

namespace te {

// Counts for each timestamp kind how often a value failed to increase and picks the kind with
// fewer such faults, comparing each value with the one before.
void timestamp_tracker::reset()
{
    *this = timestamp_tracker();
}

std::int64_t timestamp_tracker::best(std::int64_t pts, std::int64_t dts)
{
    if (dts != none) {
        m_faulty_dts += dts <= m_last_dts ? 1 : 0;
        m_last_dts = dts;
    }
    if (pts != none) {
        m_faulty_pts += pts <= m_last_pts ? 1 : 0;
        m_last_pts = pts;
    }
    // Equal counts favour pts: with none faulty, pts 40 and dts 38 give 40.
    if (m_faulty_pts > m_faulty_dts && dts != none)
        return dts;
    if (pts != none)
        return pts;
    if (dts != none)
        return dts;
    return m_last_pts != none ? m_last_pts : m_last_dts;
}

}  // namespace te
