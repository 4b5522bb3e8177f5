// commands/search_command.cpp: "Search" (Ctrl+F, F3): the keyboard focus
// to the main window's search box.
#include "commands/browse_commands.h"

#include "commands/command.h"
#include "commands/main_window.h"

namespace te {
namespace {

class search_command final : public command_i {
public:
    void invoke(view_state&) override
    {
        QWidget* window = main_window();
        if (auto* box = window ? window->findChild<QWidget*>(QStringLiteral("TSVR_EDIT")) : nullptr)
            box->setFocus(Qt::ShortcutFocusReason);
    }
};

}  // namespace

std::shared_ptr<command_i> make_search_command()
{
    return std::make_shared<search_command>();
}

}  // namespace te
