// views/popup_command_menu.h: a menu built at the moment it opens, from
// entries whose texts and states depend on the current state ("Show 3
// untagged items", "with Image Viewer"). An entry is a free action, a
// window command or a separator; action ids start at 2900 in every
// builder and rise by one per action (a separator uses one up), so the
// ids of two menus built one after the other are the same. A command
// entry keeps the enabled and checked states its command reported when it
// was added. Showing the menu runs the chosen entry: the action, or the
// command through the table. User-interface thread only.
#pragma once

#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace te {

// What a built menu asks of the window's command table.
class popup_commands_i {
public:
    virtual ~popup_commands_i() = default;
    // The toolbar-side states of window command `id`.
    virtual bool enabled(int id) const = 0;
    virtual bool checked(int id) const = 0;
    // Runs the command of `id`; false when none is bound.
    virtual bool invoke(int id) = 0;
    // The icon a menu shows beside window command `id`; -1 for none.
    virtual int icon(int /*id*/) const { return -1; }
};

// Where a menu of `size` opens for the button `anchor` (global
// coordinates) on `screen`: its left edge at the anchor's left, or with
// `right_align` its right edge at the anchor's right; below the anchor
// when it fits on the screen, else above it, so that the button stays
// visible; then moved sideways into the screen.
QPoint popup_position(QSize size, const QRect& anchor, bool right_align, const QRect& screen);

class popup_command_menu {
public:
    static constexpr int first_action_id = 2900;

    struct entry {
        int id = 0;
        std::string text;  // empty: a separator
        bool checked = false;
        bool enabled = true;
        int icon = -1;  // of the 16-pixel list; -1: none
    };

    // Appends an action under the next action id.
    void add_action(std::string text, std::function<void()> action, bool enabled = true);
    // Appends a separator; it takes an action id of its own.
    void add_separator();
    // Appends window command `id` with the states and the icon `commands`
    // reports now;
    // choosing it runs the command through `commands`, which must outlive
    // the builder.
    void add_command(std::string text, popup_commands_i& commands, int id);

    const std::vector<entry>& entries() const { return m_entries; }
    // Runs what `id` stands for; false for 0 and ids without an action
    // (separators included).
    [[nodiscard]] bool run(int id);

    // The entries as a QMenu over `parent`: each action carries its id as
    // data and its icon, separators are separators, free texts show '&' as
    // it is.
    std::unique_ptr<QMenu> make_menu(QWidget* parent) const;
    // Shows the menu for the button `r` (global coordinates) where
    // popup_position puts it, then runs the chosen entry. Returns the
    // chosen id, 0 for none.
    int show(QWidget* parent, const QRect& r, bool right_align);

private:
    int m_next_id = first_action_id;
    std::map<int, std::function<void()>> m_actions;
    std::vector<entry> m_entries;
};

}  // namespace te
