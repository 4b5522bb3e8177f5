// platform/file_time.h: the system's time unit, FILETIME: 100-nanosecond
// ticks since 1601-01-01 00:00 UTC, in which file times and dates are kept,
// and its reading from POSIX time. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace platform {

// FILETIME ticks in one second.
inline constexpr std::uint64_t filetime_ticks_per_second = 10'000'000;

// Seconds from 1601-01-01 to 1970-01-01, the POSIX epoch.
inline constexpr std::int64_t filetime_posix_epoch_seconds = 11'644'473'600;

// FILETIME ticks of a POSIX time (seconds and nanoseconds since 1970); 0 for
// a time before 1601, beyond the calendar range (more ticks than an int64
// holds) or with nanoseconds outside 0..999,999,999.
std::int64_t filetime_from_posix(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace platform
