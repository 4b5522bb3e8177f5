// foundation/global_events.h: the events that the shell, the catalogue and
// the workers of one run signal and wait on. Exit, database-ready and
// first-items are latched (they stay set for every waiter); the others are
// automatic and wake one waiter per signal. One set belongs to the run's app_context; any
// thread may signal or wait.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

namespace te {

class global_events final : public no_copy {
public:
    // The main window is being destroyed; every worker ends.
    platform::event exit{platform::reset_mode::manual};
    // The database thread has opened the database and loaded the item index
    // (set also when opening failed, so that nobody waits for ever).
    platform::event database_ready{platform::reset_mode::manual};
    // The window has been handed its first list of items (or shows none):
    // the first indexing pass waits for it, so that its folder walk and the
    // refresh after it do not hold up the first grid.
    platform::event first_items{platform::reset_mode::manual};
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
    // The navigation panel's counts should be read again.
    platform::event navigation;
    // A new video frame waits to be shown.
    platform::event media_frame;
};

}  // namespace te
