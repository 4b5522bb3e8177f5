// shell/idle_watch.cpp: an application event filter and the dispatcher's
// about-to-block signal.
#include "shell/idle_watch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace te {

// Coalesces bursts of user activity into one run of deferred work. The application-wide event
// filter raises m_idle when event_sets_idle accepts an event's type, and the dispatcher's
// aboutToBlock signal later has about_to_wait consume the flag. Ten accepted events before one
// wait therefore cost a single run.
bool event_sets_idle(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::Show:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

idle_watch::idle_watch(std::function<void()> idle_work, std::function<bool()> may_run)
    : m_idle_work(std::move(idle_work)), m_may_run(std::move(may_run))
{
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &idle_watch::about_to_wait);
}

idle_watch::~idle_watch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void idle_watch::about_to_wait()
{
    const bool run = m_idle && m_may_run();
    // Cleared before the work starts, so an accepted event delivered while m_idle_work runs raises
    // the flag again for the next wait. It is cleared even when m_may_run answered false: that
    // request is dropped, not postponed.
    m_idle = false;
    if (run)
        m_idle_work();
}

bool idle_watch::eventFilter(QObject* watched, QEvent* event)
{
    if (event_sets_idle(event->type()))
        m_idle = true;
    return QObject::eventFilter(watched, event);
}

}  // namespace te
