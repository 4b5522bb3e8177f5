// shell/run_modal_loop.h: the nested loop every dialog of the program runs.
// It is a Qt event loop, so the wait registry, the user-interface queue
// and the windows keep being served while it runs.
#pragma once

#include "foundation/app_context.h"
#include "platform/event.h"
#include "ui/modal_loop.h"

namespace te {

// Runs a nested event loop until `close_event` is set (an automatic event
// is cleared by it) or the run closes (the exit event is set); returns at
// once when the run is closing already. User-interface thread only.
void run_modal_loop(app_context& context, platform::event& close_event);

// The loop above as the dialog toolkit's pop-ups run it (set on the run's
// context with a ui::modal_loop_scope).
class dialog_modal_loop final : public ui::modal_loop_i {
public:
    explicit dialog_modal_loop(app_context& context) : m_context(context) {}
    void run(platform::event& close_event) override { run_modal_loop(m_context, close_event); }

private:
    app_context& m_context;
};

}  // namespace te
