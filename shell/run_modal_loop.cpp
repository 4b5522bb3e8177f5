// shell/run_modal_loop.cpp: a QEventLoop ended by an event or by the exit.
#include "shell/run_modal_loop.h"

#include "ui/modal_loop.h"

namespace te {

void run_modal_loop(app_context& context, platform::event& close_event)
{
    if (context.is_closing())
        return;
    ui::run_until_set(close_event, &context.events.exit);
}

}  // namespace te
