// shell/close_on_signal.cpp: the handler only writes to an eventfd (an
// async-signal-safe call); the event loop does the rest.
#include "shell/close_on_signal.h"

#include "platform/process.h"

#include <QCoreApplication>
#include <QWidget>

#include <csignal>

namespace te {

namespace {

platform::event* signalled_event = nullptr;

void on_signal(int)
{
    if (signalled_event)
        signalled_event->set();
}

}  // namespace

close_on_signal::close_on_signal(QWidget& window)
    : m_notifier(m_signalled.native_handle(), QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, &window, [this, &window] {
        // Once the window has closed the run ends, also when a dialog was
        // open over it: the dialog's hiding would not end it.
        if (m_signalled.try_wait() && window.close())
            QCoreApplication::exit(0);
    });
    signalled_event = &m_signalled;
    platform::route_stop_signals(on_signal);
}

close_on_signal::~close_on_signal()
{
    platform::route_stop_signals(SIG_DFL);
    signalled_event = nullptr;
}

}  // namespace te
