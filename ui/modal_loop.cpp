// ui/modal_loop.cpp: the context's modal loop and the local one.
#include "ui/modal_loop.h"

#include "foundation/app_context.h"
#include "platform/event.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <optional>

namespace ui {

void run_until_set(platform::event& close_event, platform::event* exit_event)
{
    // The close event is tested first: when both are set, the short circuit takes the close signal
    // and leaves the exit event untested.
    if (close_event.try_wait() || (exit_event && exit_event->try_wait()))
        return;
    QEventLoop loop;
    QSocketNotifier closed(close_event.native_handle(), QSocketNotifier::Read);
    QObject::connect(&closed, &QSocketNotifier::activated, &loop, [&] {
        // Activation only says the handle is readable; try_wait takes the signal, and the loop
        // runs on if there was none to take.
        if (close_event.try_wait())
            loop.quit();
    });
    std::optional<QSocketNotifier> exited;
    if (exit_event) {
        exited.emplace(exit_event->native_handle(), QSocketNotifier::Read);
        // The exit event is not waited on here, so it stays set and loops further out can see it
        // too.
        QObject::connect(&*exited, &QSocketNotifier::activated, &loop, [&] { loop.quit(); });
    }
    loop.exec();
}

void local_modal_loop::run(platform::event& close_event)
{
    run_until_set(close_event);
}

modal_loop_i& modal_loop_of(const te::app_context& context)
{
    static local_modal_loop local;  // keeps no state
    return context.modal_loop ? *context.modal_loop : local;
}

modal_loop_scope::modal_loop_scope(te::app_context& context, modal_loop_i& loop)
    : m_context(context), m_previous(context.modal_loop)
{
    context.modal_loop = &loop;
}

modal_loop_scope::~modal_loop_scope()
{
    // Scopes must end in reverse order of creation, since each writes back the pointer it found.
    m_context.modal_loop = m_previous;
}

}  // namespace ui
