// shell/modal_loop.h: the nested loop every dialog of the program runs.
// It is a Qt event loop, so the wait registry, the user-interface queue
// and the windows keep being served while it runs.
#pragma once

#include "foundation/app_context.h"
#include "platform/event.h"

namespace te {

// Runs a nested event loop until `close_event` is set (an automatic event
// is cleared by it) or the run closes (the exit event is set); returns at
// once when the run is closing already. User-interface thread only.
void run_modal_loop(app_context& context, platform::event& close_event);

}  // namespace te
