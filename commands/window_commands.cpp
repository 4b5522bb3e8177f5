// commands/window_commands.cpp: the main window's commands: the frame's
// and the items view's maps, keys, menus and tooltips.
#include "shell/window_commands.h"

#include "commands/app_commands.h"
#include "commands/command_depth.h"
#include "commands/command_registration.h"
#include "commands/command_texts.h"
#include "commands/command_tooltip.h"
#include "commands/key_dispatch.h"
#include "commands/main_window.h"
#include "commands/menu_layout.h"
#include "commands/not_built_command.h"
#include "commands/qt_menu.h"
#include "foundation/error_log.h"
#include "render/menu_ids.h"
#include "ui/message_popup.h"
#include "views/view_base.h"

#include <exception>

namespace te {
namespace {

constexpr char key_place[] = "void __thiscall app_frame::on_key_down(int)";
constexpr char menu_place[] = "void __thiscall app_menu::track_popup_menu(int)";

class window_commands final : public window_commands_i {
public:
    window_commands(view_state& state, view_base& items) : m_commands(state)
    {
        register_frame_commands(m_commands);
        register_view_commands('I', items);
        not_built_command::set_notice(
            [](const std::string& text) { ::ui::message_box(main_window(), "Tessavorin", text); });
    }
    ~window_commands() override { not_built_command::set_notice({}); }

    bool key_pressed(int qt_key, int qt_modifiers) override
    {
        try {
            return dispatch_key(m_commands, m_active, qt_key, qt_modifiers);
        } catch (const std::exception& error) {
            log_exception(key_place, error);
            return true;
        }
    }

    void show_menu(int menu, const QRect& button, QWidget* parent) override
    {
        const depth_guard interacting(interaction_depth());
        taken_mnemonics taken;
        const menu_entry entries = build_menu(menu, taken);
        remember_menu_texts(entries);
        // The test menu's items keep their state: nothing greys them.
        const auto shown = make_qt_menu(entries, m_commands, /*update_state=*/menu != menu_id::test, parent);
        const QSize size = shown->sizeHint();
        const QAction* chosen = shown->exec(QPoint(button.right() + 1 - size.width(), button.bottom() + 1));
        if (const int id = action_id(chosen); id != 0) {
            try {
                (void)m_commands.invoke(id);
            } catch (const std::exception& error) {
                log_exception(menu_place, error);
            }
        }
    }

    void view_changed(view_base* active) override
    {
        m_active = active;
        m_commands.set_active_view(active);
    }

    void tooltip(::ui::ui_elements& out, int id) override { command_tooltip(out, m_commands.state(), id); }

    bool invoke(int id) override
    {
        try {
            return m_commands.invoke(id);
        } catch (const std::exception& error) {
            log_exception(menu_place, error);
            return true;
        }
    }

private:
    app_commands m_commands;
    view_base* m_active = nullptr;
};

}  // namespace

std::unique_ptr<window_commands_i> make_window_commands(view_state& state, view_base& items)
{
    return std::make_unique<window_commands>(state, items);
}

}  // namespace te
