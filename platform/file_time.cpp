// platform/file_time.cpp: FILETIME ticks of POSIX times.
#include "platform/file_time.h"

#include <limits>

namespace platform {

std::int64_t filetime_from_posix(std::int64_t seconds, std::int64_t nanoseconds)
{
    constexpr std::int64_t ticks = static_cast<std::int64_t>(filetime_ticks_per_second);
    // Dividing first keeps the bound itself from overflowing: 922,337,203,685 whole seconds fit,
    // less the epoch offset gives 910,692,730,085.
    constexpr std::int64_t largest_seconds =
        std::numeric_limits<std::int64_t>::max() / ticks - filetime_posix_epoch_seconds;
    if (seconds < -filetime_posix_epoch_seconds || seconds >= largest_seconds || nanoseconds < 0
        || nanoseconds >= 1'000'000'000)
        return 0;
    // POSIX second 0 with 250 ns gives 116,444,736,000,000,002; the division drops ticks begun but
    // not complete.
    return (seconds + filetime_posix_epoch_seconds) * ticks + nanoseconds / 100;
}

}  // namespace platform
