// media/av_clock.cpp: media time from a monotonic clock.
#include "media/av_clock.h"

#include <chrono>

namespace te {

// Derives media time from a running monotonic clock and an offset, so nothing has to tick: time()
// computes the position when asked.
double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

av_clock::av_clock(clock_now_fn now) : m_now(now ? std::move(now) : clock_now_fn(&steady_seconds)) {}

double av_clock::time() const
{
    // Checked before the state, so a pause or hold wins even while the state is playing.
    if (paused || hold)
        return held_time;
    if (state != state_playing)
        return stored_position;
    return now() - start_offset;
}

te::file_path av_clock::media_path() const
{
    const std::lock_guard guard(m_path_lock);
    return m_media_path;
}

void av_clock::set_media_path(const te::file_path& path)
{
    const std::lock_guard guard(m_path_lock);
    m_media_path = path;
}

}  // namespace te
