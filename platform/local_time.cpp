#include "platform/local_time.h"

#include <cerrno>
#include <ctime>

namespace platform {
namespace {

constexpr std::uint64_t ticks = te::date_t::ticks_per_second;

// `date` moved by `seconds`; unchanged when that leaves the FILETIME range.
te::date_t moved(te::date_t date, std::int64_t seconds)
{
    const std::int64_t shift = seconds * static_cast<std::int64_t>(ticks);
    if (shift < 0 && date.value() < static_cast<std::uint64_t>(-shift))
        return date;
    return te::date_t(date.value() + static_cast<std::uint64_t>(shift));
}

}  // namespace

te::date_t utc_to_local(te::date_t utc)
{
    if (utc.value() == 0)
        return utc;
    const std::time_t seconds = utc.to_posix().tv_sec;
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return utc;
    return moved(utc, local.tm_gmtoff);
}

te::date_t local_to_utc(te::date_t local)
{
    if (local.value() == 0)
        return local;
    // The clock time's fields, read as if it were UTC, handed to mktime as
    // local fields with the zone's own daylight-saving decision.
    const std::time_t as_utc = local.to_posix().tv_sec;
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
