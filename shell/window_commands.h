// shell/window_commands.h: what the main window asks of its commands: keys
// the frame did not take, the menus it opens, the tooltip of a button, and
// which view's commands answer first. The commands (commands/) implement it
// on top of the browsing state; the frame calls it. User-interface thread
// only.
#pragma once

#include <QRect>

#include <memory>

namespace ui {
class ui_elements;
}

class QWidget;

namespace te {

class view_base;
class view_state;

class window_commands_i {
public:
    virtual ~window_commands_i() = default;
    // A key pressed outside text fields, after the frame's own keys: the
    // active view takes it first, then the accelerator table runs its
    // command. True when either took it.
    virtual bool key_pressed(int qt_key, int qt_modifiers) = 0;
    // Shows menu `menu` over `parent`, its right edge at `button`'s right
    // and its top at `button`'s bottom (global coordinates), with the items'
    // states set as it opens; runs the chosen command.
    virtual void show_menu(int menu, const QRect& button, QWidget* parent) = 0;
    // The view whose commands answer first; null for none.
    virtual void view_changed(view_base* active) = 0;
    // Appends the rich tooltip of window command `id` to `out`.
    virtual void tooltip(::ui::ui_elements& out, int id) = 0;
    // Runs window command `id` when it is enabled (a panel's click); true
    // when it ran.
    virtual bool invoke(int id) = 0;
};

// The commands of the program over `state`, with the items view's own
// commands bound in `items`; both outlive the result.
std::unique_ptr<window_commands_i> make_window_commands(view_state& state, view_base& items);

}  // namespace te
