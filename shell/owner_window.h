// shell/owner_window.h: the main window as the owner of dialogs and desktop
// requests. Set by the main window when it is created and cleared when it is
// destroyed; null before and after. Readers on any thread get either the
// window or null; only the user-interface thread may use the window.
#pragma once

class QWidget;

namespace te {

// The main window while it exists, else null.
QWidget* owner_window();

// Records the main window (null when it goes away).
void set_owner_window(QWidget* window);

}  // namespace te
