// ui/modal_loop.cpp: the installed modal loop and the local one.
#include "ui/modal_loop.h"

#include "platform/event.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <optional>

namespace ui {

namespace {

modal_loop_i* installed = nullptr;

}  // namespace

void run_until_set(platform::event& close_event, platform::event* exit_event)
{
    if (close_event.try_wait() || (exit_event && exit_event->try_wait()))
        return;
    QEventLoop loop;
    QSocketNotifier closed(close_event.native_handle(), QSocketNotifier::Read);
    QObject::connect(&closed, &QSocketNotifier::activated, &loop, [&] {
        if (close_event.try_wait())
            loop.quit();
    });
    std::optional<QSocketNotifier> exited;
    if (exit_event) {
        exited.emplace(exit_event->native_handle(), QSocketNotifier::Read);
        QObject::connect(&*exited, &QSocketNotifier::activated, &loop, [&] { loop.quit(); });
    }
    loop.exec();
}

void local_modal_loop::run(platform::event& close_event)
{
    run_until_set(close_event);
}

modal_loop_i& current_modal_loop()
{
    static local_modal_loop local;
    return installed ? *installed : local;
}

modal_loop_scope::modal_loop_scope(modal_loop_i& loop) : m_previous(installed)
{
    installed = &loop;
}

modal_loop_scope::~modal_loop_scope()
{
    installed = m_previous;
}

}  // namespace ui
