// shell/idle_watch.h: the main loop's rule for idle work. After start and
// after any batch of events that held user input other than pointer moves,
// wheel turns, painting, sizing and timers, the idle work (refreshing the
// toolbar buttons) runs once when the loop is about to wait again, unless
// the run is closing. User-interface thread only.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace te {

// True for the event types that make the next pause run the idle work.
bool event_sets_idle(QEvent::Type type);

class idle_watch final : public QObject {
public:
    // Watches every event of the application and calls `idle_work` when the
    // event loop is about to wait after a batch that set the idle flag, as
    // long as `may_run` answers true. The flag starts set. Needs a
    // QCoreApplication.
    idle_watch(std::function<void()> idle_work, std::function<bool()> may_run);
    ~idle_watch() override;

    // Runs the idle work now when the flag is set and may_run agrees, then
    // clears the flag (what the loop does before each wait).
    void about_to_wait();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_idle_work;
    std::function<bool()> m_may_run;
    bool m_idle = true;
};

}  // namespace te
