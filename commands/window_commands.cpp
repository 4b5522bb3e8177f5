// commands/window_commands.cpp: the main window's commands: the frame's
// and the items view's maps, keys, toolbar states, menus and tooltips.
#include "shell/window_commands.h"

#include "commands/app_commands.h"
#include "commands/command_registration.h"
#include "commands/command_texts.h"
#include "commands/command_tooltip.h"
#include "commands/key_dispatch.h"
#include "commands/main_window.h"
#include "commands/media_menu_popups.h"
#include "commands/menu_layout.h"
#include "commands/option_menus.h"
#include "commands/qt_menu.h"
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "media/pulse_audio_output.h"
#include "platform/application_registry.h"
#include "render/command_ids.h"
#include "render/menu_ids.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"
#include "views/view_base.h"

#include <QGuiApplication>
#include <QScreen>

#include <exception>

namespace te {
namespace {

// Routes the main window's input into one app_commands object, m_commands. Key presses go to
// dispatch_key, while tool bar menus and context menus are built, shown modally, and hand the
// chosen entry's id through run_chosen to invoke. view_changed keeps the active view that key
// dispatch needs. key_pressed, show_options_menu and invoke log a std::exception under one of the
// two place names below instead of passing it on to their caller.
constexpr char key_place[] = "void __thiscall app_frame::on_key_down(int)";
constexpr char menu_place[] = "void __thiscall app_menu::track_popup_menu(int)";

// The screen area holding `point`.
QRect screen_area(QPoint point)
{
    // screenAt gives null for a point that lies on no screen, for instance in a gap between
    // monitors, so the primary screen stands in.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // availableGeometry leaves out panels and docks where the desktop reports them. With no screen
    // at all, a 1 by 1 area at the point keeps the result non-empty.
    return screen ? screen->availableGeometry() : QRect(point, QSize(1, 1));
}

class window_commands final : public window_commands_i {
public:
    window_commands(view_state& state, view_base& items, window_command_services services)
        : m_commands(state), m_services(std::move(services))
    {
        register_frame_commands(m_commands);
        // The items view is bound under map 'I' from the start; bind_view adds other views under
        // their own letters through the same call.
        register_view_commands('I', items);
    }

    bool key_pressed(int qt_key, int qt_modifiers) override
    {
        // Qt does not support exceptions leaving an event handler, so a failing command ends here
        // in the log and the key still reports true.
        try {
            return m_commands.dispatch_key(m_active, qt_key, qt_modifiers);
        } catch (const std::exception& error) {
            log_exception(key_place, error);
            return true;
        }
    }

    void show_options_menu(int button_id, const QRect& button, QWidget* parent) override
    {
        view_state& state = m_commands.state();
        // A tool bar's menu holds the pointer and the controls, not the
        // slideshow: the command chosen from it raises the command depth.
        const scope_locked_inc tracking(state.context().jobs.interaction_depth);
        // One handler covers building the menu and showing it. A command chosen from a resource
        // menu has its exceptions caught earlier, inside invoke.
        try {
            switch (button_id) {
            case command_id::item_count_menu: item_count_menu(state, m_commands).show(parent, button, true); break;
            case command_id::sort_menu: show_resource_menu(menu_id::sort, button, true, parent); break;
            case command_id::main_menu: show_resource_menu(menu_id::main, button, true, parent); break;
            case command_id::tools_menu: show_resource_menu(menu_id::tools, button, true, parent); break;
            case command_id::test_menu: show_resource_menu(menu_id::test, button, false, parent); break;
            case command_id::open_menu:
                // programs() is called just for this menu, so the registry of applications is not
                // built until the menu is first asked for.
                open_with_menu(state, m_commands, programs()).show(parent, button, false);
                break;
            case command_id::tag_menu: tag_menu(state, m_commands).show(parent, button, false); break;
            default: break;
            }
        } catch (const std::exception& error) {
            log_exception(menu_place, error);
        }
    }

    void show_context_menu(int menu, const QPoint& point, QWidget* parent) override
    {
        // Both counters stay raised until the method returns, through the blocking exec and the
        // chosen command as well. The guards lower them on every way out, including the early
        // return for an empty menu.
        const scope_locked_inc interacting(m_commands.state().context().jobs.interaction_depth);
        const scope_locked_inc running(m_commands.state().context().jobs.command_depth);
        taken_mnemonics taken;
        menu_entry entries = build_menu(menu, taken);
        if (entries.children.empty())
            return;
        // Just the media menu depends on the current file and the audio devices, so devices are
        // not listed for other menus. Without a device function the list is empty.
        if (menu == menu_id::media) {
            const std::vector<audio_device> devices =
                m_services.devices ? m_services.devices() : std::vector<audio_device>{};
            std::map<int, std::string> table = add_media_popups(entries, m_commands.state().media().info(), devices);
            // The table is stored before the menu is shown, so a command chosen from it already
            // meets the new table. An empty table leaves the earlier one in place.
            if (!table.empty())
                m_commands.state().media().set_audio_devices(std::move(table));
        }
        remember_menu_texts(entries);
        const auto shown = make_qt_menu(entries, m_commands, /*update_state=*/true, parent);
        // exec runs its own event loop and returns when the menu closes, so the command starts
        // after the menu is gone from the screen but while `shown` still exists.
        run_chosen(action_id(shown->exec(point)));
    }

    bool enabled(int id) const override { return m_commands.enabled(id); }
    bool checked(int id) const override { return m_commands.checked(id); }

    void view_changed(view_base* active) override
    {
        // Both copies change together: m_active is passed to dispatch_key, and m_commands keeps
        // its own. Updating one alone would let keys and other commands act on different views.
        m_active = active;
        m_commands.set_active_view(active);
    }

    void tooltip(::ui::ui_elements& out, int id) override { command_tooltip(out, m_commands.state(), id); }

    void bind_view(char map, view_base& view) override { register_view_commands(map, view); }

    bool invoke(int id) override
    {
        // Menu choices come through here as well as direct calls, so a failing command is logged
        // once and reported as true.
        try {
            return m_commands.invoke(id);
        } catch (const std::exception& error) {
            log_exception(menu_place, error);
            return true;
        }
    }

private:
    // Menu `menu` of the resources for the button `button`; the test
    // menu's items keep their state (nothing greys or ticks them).
    void show_resource_menu(int menu, const QRect& button, bool right_align, QWidget* parent)
    {
        taken_mnemonics taken;
        const menu_entry entries = build_menu(menu, taken);
        remember_menu_texts(entries);
        const auto shown = make_qt_menu(entries, m_commands, /*update_state=*/menu != menu_id::test, parent);
        // The menu must exist before it is placed, because its size hint enters the position. The
        // button's centre picks the screen, so a button lying across two screens uses the one that
        // holds its middle.
        const QPoint at = popup_position(shown->sizeHint(), button, right_align, screen_area(button.center()));
        run_chosen(action_id(shown->exec(at)));
    }

    void run_chosen(int id)
    {
        // Id 0 stands for no choice, so closing a menu without choosing runs nothing.
        if (id == 0)
            return;
        (void)invoke(id);
    }

    platform::application_registry_i& programs()
    {
        // A registry handed in by the caller wins and is not owned here. Otherwise one is made on
        // first use and kept, so returned references stay valid as long as this object.
        if (m_services.programs)
            return *m_services.programs;
        if (!m_own_programs)
            m_own_programs = platform::make_desktop_application_registry();
        return *m_own_programs;
    }

    app_commands m_commands;
    window_command_services m_services;
    // Null until programs() has to make its own.
    std::unique_ptr<platform::application_registry_i> m_own_programs;
    // Null until the first view_changed; dispatch_key is then given null.
    view_base* m_active = nullptr;
};

}  // namespace

std::unique_ptr<window_commands_i> make_window_commands(view_state& state, view_base& items,
                                                        window_command_services services)
{
    // A caller that supplies its own device function keeps it; the system's list is just the
    // default.
    if (!services.devices)
        services.devices = list_audio_devices;
    return std::make_unique<window_commands>(state, items, std::move(services));
}

}  // namespace te
