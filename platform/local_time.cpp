#include "platform/local_time.h"

#include "platform/file_time.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

constexpr std::uint64_t ticks = filetime_ticks_per_second;

// `time` moved by `seconds`; unchanged when that leaves the FILETIME range.
std::uint64_t moved(std::uint64_t time, std::int64_t seconds)
{
    const std::int64_t shift = seconds * static_cast<std::int64_t>(ticks);
    if (shift < 0 && time < static_cast<std::uint64_t>(-shift))
        return time;
    return time + static_cast<std::uint64_t>(shift);
}

// The whole POSIX seconds of `time`.
std::time_t posix_seconds_of(std::uint64_t time)
{
    return static_cast<std::time_t>(static_cast<std::int64_t>(time / ticks) - filetime_posix_epoch_seconds);
}

}  // namespace

std::uint64_t utc_to_local(std::uint64_t utc)
{
    if (utc == 0)
        return utc;
    const std::time_t seconds = posix_seconds_of(utc);
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return utc;
    return moved(utc, local.tm_gmtoff);
}

std::uint64_t local_to_utc(std::uint64_t local)
{
    if (local == 0)
        return local;
    // The clock time's fields, read as if it were UTC, handed to mktime as
    // local fields with the zone's own daylight-saving decision.
    const std::time_t as_utc = posix_seconds_of(local);
    std::tm fields{};
    if (!::gmtime_r(&as_utc, &fields))
        return local;
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t moment = std::mktime(&fields);
    if (moment == static_cast<std::time_t>(-1) && errno != 0)
        return local;
    return moved(local, static_cast<std::int64_t>(moment) - static_cast<std::int64_t>(as_utc));
}

}  // namespace platform
