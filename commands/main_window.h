// commands/main_window.h: the main window, for the pop-ups of commands to
// disable and centre on. User-interface thread only.
#pragma once

#include <QApplication>
#include <QWidget>

namespace te {

// The top-level window named "TSVR_MAIN"; null when there is none (tests,
// tools).
inline QWidget* main_window()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "TSVR_MAIN")
            return window;
    return nullptr;
}

}  // namespace te
