// tests/support/event_pump.h: runs a Qt event loop until a condition holds,
// for tests that wait on windows, timers and the replies of worker threads.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace test_support {

// Processes events until `done` holds or `ms` milliseconds have passed;
// returns `done`'s last answer. A 20 ms beat wakes the loop where nothing
// else would, so a condition set by another thread is seen within a beat.
inline bool pump_until(const std::function<bool()>& done, int ms = 10'000)
{
    const QDeadlineTimer limit(ms);
    QTimer beat;
    beat.start(20);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

}  // namespace test_support
