// platform/local_time.h: conversions between UTC moments and the clock time
// of the user's time zone (the process's TZ rules), for dates that are kept
// as local clock times (camera dates, the Created property) while the file
// system keeps UTC. Both keep the parts below one second. Any thread
// (localtime_r and mktime read the zone under the C library's own lock).
#pragma once

#include "foundation/date.h"

namespace platform {

// The local clock time at the UTC moment `utc`. The zero date, and a date
// the C library cannot convert, come back unchanged.
te::date_t utc_to_local(te::date_t utc);

// The UTC moment at which local clocks show `local`, by the daylight-saving
// rule in force on that date (not today's). A clock time that a change
// skips or repeats is taken as mktime takes it. The zero date, and a date
// the C library cannot convert, come back unchanged.
te::date_t local_to_utc(te::date_t local);

}  // namespace platform
