// shell/close_on_signal.h: SIGTERM, SIGINT and SIGHUP close the main window
// the normal way (as its close button does), so a session logout, Ctrl+C or
// a closed terminal saves the settings and closes the database.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

#include <QSocketNotifier>

class QWidget;

namespace te {

class close_on_signal final : public no_copy {
public:
    // Installs the handlers; a signal then calls window.close() from the
    // event loop and, when the window closed, ends the application's event
    // loops (a dialog open over the window included). One object at a time; `window` must outlive it. The
    // handlers are put back to the defaults by the destructor.
    explicit close_on_signal(QWidget& window);
    ~close_on_signal() override;

private:
    platform::event m_signalled;
    QSocketNotifier m_notifier;
};

}  // namespace te
