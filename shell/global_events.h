// shell/global_events.h: the process-wide events that the shell, the
// catalogue and the workers signal and wait on. Exit and database-ready are
// latched (they stay set for every waiter); the others are automatic and
// wake one waiter per signal. Made on first use; any thread.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

namespace te {

class global_events final : public no_copy {
public:
    // The one set of the process. Throws std::runtime_error on first use
    // when the events cannot be made.
    static global_events& get();

    // The main window is being destroyed; every worker ends.
    platform::event exit{platform::reset_mode::manual};
    // The database thread has opened the database and loaded the item index
    // (set also when opening failed, so that nobody waits for ever).
    platform::event database_ready{platform::reset_mode::manual};
    // An indexing pass is wanted.
    platform::event indexing_request;
    // The database thread should write the item index's pending rows.
    platform::event database_maintenance;
    // The shown view should be drawn again.
    platform::event repaint;
    // The user-interface thread re-evaluates the shown items and their flags.
    platform::event refresh;
    // The views are laid out and drawn again.
    platform::event layout;
    // The group summaries changed.
    platform::event summaries;
};

}  // namespace te
