// platform/local_time.h: conversions between UTC moments and the clock time
// of the user's time zone (the process's TZ rules), for dates that are kept
// as local clock times (camera dates, the Created property) while the file
// system keeps UTC. Times are FILETIME ticks (platform/file_time.h), as
// te::date_t holds them. Both keep the parts below one second. Any thread
// (localtime_r and mktime read the zone under the C library's own lock).
#pragma once

#include <cstdint>

namespace platform {

// The local clock time at the UTC moment `utc`. Zero ("no date"), and a time
// the C library cannot convert, come back unchanged.
std::uint64_t utc_to_local(std::uint64_t utc);

// The UTC moment at which local clocks show `local`, by the daylight-saving
// rule in force on that date (not today's). A clock time that a change
// skips or repeats is taken as mktime takes it. Zero ("no date"), and a time
// the C library cannot convert, come back unchanged.
std::uint64_t local_to_utc(std::uint64_t local);

}  // namespace platform
