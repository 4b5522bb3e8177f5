// shell/media_release_guard.h: held by a command while it changes files
// that the player or the preview thread may have open. While any guard
// lives the frame does not reload the shown search, so a reload never
// reopens a file half-way through its change. Any thread; the count lives
// in the run's job counters.
#pragma once

#include "foundation/app_context.h"
#include "foundation/no_copy.h"

namespace te {

class media_release_guard final : public no_copy {
public:
    // Raises the run's live guard count until the guard is destroyed.
    explicit media_release_guard(app_context& context) : m_count(context.jobs.media_release_guards)
    {
        ++m_count;
    }
    ~media_release_guard() override { --m_count; }

private:
    std::atomic<std::int32_t>& m_count;
};

}  // namespace te
