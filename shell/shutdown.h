// shell/shutdown.h: the one way the run's threads are stopped. The closing
// flag is set and the exit event signalled before any thread is joined, so
// a worker waiting on its queue or on the database always wakes and ends.
#pragma once

#include "foundation/app_context.h"

#include <thread>
#include <vector>

namespace te {

// Marks the run as closing, signals the exit event, then joins every
// thread of `threads` in order and empties the list. Safe to call again
// (the flag and event stay set; nothing is left to join). Must not be
// called from one of `threads`.
void stop_threads(app_context& context, std::vector<std::thread>& threads);

}  // namespace te
