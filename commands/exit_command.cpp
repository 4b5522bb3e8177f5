// commands/exit_command.cpp: "Exit": the main window is asked to close once
// the command has returned, so it closes as the window manager's close
// does (settings saved, workers joined).
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/main_window.h"

#include <QMetaObject>

namespace te {
namespace {

class exit_command final : public command_i {
public:
    void invoke(view_state&) override
    {
        if (QWidget* window = main_window())
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
};

}  // namespace

std::shared_ptr<command_i> make_exit_command()
{
    return std::make_shared<exit_command>();
}

}  // namespace te
