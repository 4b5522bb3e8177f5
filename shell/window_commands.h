// shell/window_commands.h: what the main window asks of its commands: keys
// the frame did not take, the menus it opens, the tooltip of a button, and
// which view's commands answer first, the states of the toolbar buttons,
// the drop-down menus of the toolbar buttons and the context menus. The commands (commands/) implement it
// on top of the browsing state; the frame calls it. User-interface thread
// only.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class ui_elements;
}

class QWidget;

namespace platform {
class application_registry_i;
}

namespace te {

class view_base;
class view_state;
struct audio_device;

class window_commands_i {
public:
    virtual ~window_commands_i() = default;
    // A key pressed outside text fields, after the frame's own keys: the
    // active view takes it first, then the accelerator table runs its
    // command. True when either took it.
    virtual bool key_pressed(int qt_key, int qt_modifiers) = 0;
    // A drop-down button of a toolbar was pressed: shows its menu at
    // `button` (global coordinates) and runs the chosen entry. Buttons
    // without a menu do nothing.
    virtual void show_options_menu(int button_id, const QRect& button, QWidget* parent) = 0;
    // Shows context menu `menu` (render/menu_ids.h) at `point` (global
    // coordinates) with the items' states set as it opens; the media menu
    // gains its audio track and device popups. Runs the chosen command.
    virtual void show_context_menu(int menu, const QPoint& point, QWidget* parent) = 0;
    // The toolbar states of window command `id`: an always-enabled id is
    // enabled; otherwise its command decides, an unbound id is disabled.
    virtual bool enabled(int id) const = 0;
    virtual bool checked(int id) const = 0;
    // The view whose commands answer first; null for none.
    virtual void view_changed(view_base* active) = 0;
    // Appends the rich tooltip of window command `id` to `out`.
    virtual void tooltip(::ui::ui_elements& out, int id) = 0;
    // Binds the table's commands of map `map` (a letter of the command
    // table) in `view`, which must outlive the commands.
    virtual void bind_view(char map, view_base& view) = 0;
    // Runs window command `id` when it is enabled (a panel's click); true
    // when it ran.
    virtual bool invoke(int id) = 0;
};

// What the menus reach beyond the browsing state.
struct window_command_services {
    // The desktop's programs for "Open with"; null: the desktop's own
    // (GIO). Must outlive the commands.
    platform::application_registry_i* programs = nullptr;
    // The sound devices for the media menu; empty: the sound server's.
    std::function<std::vector<audio_device>()> devices;
};

// The commands of the program over `state`, with the items view's own
// commands bound in `items`; both outlive the result.
std::unique_ptr<window_commands_i> make_window_commands(view_state& state, view_base& items,
                                                        window_command_services services = {});

}  // namespace te
