/*
 * Turns a tree of menu entries into a tree of QMenus, one recursive call for each sub-menu, and
 * stores the entries' ids as data on the actions. That id links building to updating: as a menu is
 * about to show, its handler reads the ids back and asks the command table which items are enabled
 * and ticked. A handler covers only the direct items of its own menu, since each sub-menu gets a
 * handler of its own.
 */
#include "commands/qt_menu.h"

#include "commands/app_commands.h"
#include "commands/command_texts.h"
#include "commands/menu_layout.h"
#include "render/command_ids.h"
#include "ui/menu_style.h"

#include <QAction>

namespace te {
namespace {

// Sub-menu title ids: submenu_base + a position in the menu.
bool is_popup_id(int id)
{
    return id >= command_id::submenu_base && id < command_id::submenu_base + 1000;
}

bool keeps_state(int id)
{
    return id >= command_id::first_runtime && id <= command_id::last_runtime;
}

// Greys and ticks the direct items of `menu` from the bound commands.
void update_actions(QMenu& menu, const app_commands& commands)
{
    for (QAction* action : menu.actions()) {
        const int id = action_id(action);
        // The items passed over here keep the state that fill gave them from their menu entry.
        if (action->isSeparator() || action->menu() || id == 0 || keeps_state(id))
            continue;
        action->setEnabled(commands.menu_enabled(id));
        const bool checked = commands.checked(id);
        // Checkable has to be set before checked, because QAction ignores a tick on an action that
        // is not checkable. Making it checkable only while ticked leaves other items without an
        // empty box.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

void fill(QMenu& target, const menu_entry& menu, const app_commands& commands, bool update_state)
{
    ui::style_menu(target);
    for (const menu_entry& item : menu.children) {
        if (item.separator()) {
            target.addSeparator();
            continue;
        }
        if (!item.children.empty() || is_popup_id(item.id)) {  // an empty popup stays a popup
            QMenu* sub = target.addMenu(item.text);
            sub->menuAction()->setData(item.id);
            fill(*sub, item, commands, update_state);
            continue;
        }
        QAction* action = target.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        ui::set_menu_icon(*action, command_icon(item.id));
    }
    // `target` is also the connection's context object, so the handler goes away with the menu it
    // refers to.
    if (update_state)
        QObject::connect(&target, &QMenu::aboutToShow, &target,
                         [&target, &commands] { update_actions(target, commands); });
}

}  // namespace

std::unique_ptr<QMenu> make_qt_menu(const menu_entry& menu, const app_commands& commands, bool update_state,
                                    QWidget* parent)
{
    auto out = std::make_unique<QMenu>(parent);
    fill(*out, menu, commands, update_state);
    return out;
}

int action_id(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

}  // namespace te
