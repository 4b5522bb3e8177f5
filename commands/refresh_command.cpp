// commands/refresh_command.cpp: "Refresh" (F5): the current search loaded
// again; with Ctrl held, an indexing pass is asked for first.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"

#include <QGuiApplication>

namespace te {
namespace {

class refresh_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
            state.shell().request_indexing();
        state.navigation().open(state.navigation().search(), /*changed=*/false);
    }
};

}  // namespace

std::shared_ptr<command_i> make_refresh_command()
{
    return std::make_shared<refresh_command>();
}

}  // namespace te
