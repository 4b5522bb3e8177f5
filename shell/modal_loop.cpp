// shell/modal_loop.cpp: a QEventLoop ended by an event or by the exit.
#include "shell/modal_loop.h"

#include <QEventLoop>
#include <QSocketNotifier>

namespace te {

void run_modal_loop(app_context& context, platform::event& close_event)
{
    if (context.is_closing() || context.events.exit.try_wait())
        return;
    QEventLoop loop;
    QSocketNotifier closed(close_event.native_handle(), QSocketNotifier::Read);
    QObject::connect(&closed, &QSocketNotifier::activated, &loop, [&] {
        // Taking the signal clears an automatic event; a wake that finds it already taken leaves
        // the loop running.
        if (close_event.try_wait())
            loop.quit();
    });
    QSocketNotifier exited(context.events.exit.native_handle(), QSocketNotifier::Read);
    // Quits without taking the exit event, so an enclosing loop that watches it can still end too.
    QObject::connect(&exited, &QSocketNotifier::activated, &loop, [&] { loop.quit(); });
    loop.exec();
}

}  // namespace te
