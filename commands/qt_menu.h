// commands/qt_menu.h: a menu of the program as a QMenu. Every action
// carries its window command id as data (a sub-menu's title action the id
// 10000 + its position); when a menu is about to show, its items are
// greyed and ticked from the commands bound at that moment (entries of
// run-time menus keep their state). User-interface thread only.
#pragma once

#include <QMenu>

#include <memory>

namespace te {

class app_commands;
struct menu_entry;

// `menu` as a QMenu over `parent`; with `update_state` the state pass of
// update_menu_state runs over each (sub-)menu as it shows. `commands` must
// outlive the menu.
std::unique_ptr<QMenu> make_qt_menu(const menu_entry& menu, const app_commands& commands, bool update_state,
                                    QWidget* parent);
// The window command id an action carries; 0 for none.
int action_id(const QAction* action);

}  // namespace te
