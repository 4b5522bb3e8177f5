// commands/menu_layout.h: the program's menus as data, and the state pass
// that greys and ticks their items from the commands bound at the moment.
// A menu is used through its first sub-menu (its own title is not shown).
#pragma once

#include "commands/menu_text.h"

#include <QString>

#include <vector>

namespace te {

class app_commands;

struct menu_entry {
    int id = 0;            // 0 for a separator
    QString text;          // display text with mnemonic and keys
    bool enabled = true;
    bool checked = false;
    std::vector<menu_entry> children;  // a sub-menu's items

    bool separator() const { return id == 0; }
};

// The menu ids there are: 100, 179, 208, 209, 218, 219, 40002.
std::vector<int> menu_ids();
// The shown part of menu `menu` with its texts made with `taken`; a sub-menu
// title gets command_id::submenu_base + its position. Empty for an unknown menu.
menu_entry build_menu(int menu, taken_mnemonics& taken);
// Greys every item whose id has no command now or whose command is not
// enabled, and ticks the checked ones; run-time entries keep their state.
void update_menu_state(menu_entry& menu, const app_commands& commands);

}  // namespace te
