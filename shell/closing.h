// shell/closing.h: the process-wide "the program is closing" flag.
// False at start; the main window sets it once (an atomic exchange) when it is
// destroyed, before it stops timers and playback and joins the worker threads.
// It is never cleared. Task queues, worker loops, query loops and the place
// loaders read it and stop when it is set. Any thread may read it.
#pragma once

#include <atomic>

namespace te {

// True once the program has begun to close.
extern std::atomic<bool> is_closing;

}  // namespace te
