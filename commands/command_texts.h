// commands/command_texts.h: the display text of every window command id,
// as menus and tooltips show it: its menu text with the mnemonic the
// program chose and its keys, or a fixed text for buttons that have no
// menu item. The texts are made from menus 100, 40002, 179 and 208 in this
// order, sharing one record of taken mnemonics; a menu shown later replaces
// the texts of its items, so a tooltip shows the text of the menu shown
// last. User-interface thread only.
#pragma once

#include <QString>

namespace te {

struct menu_entry;

// The display text of `id`; empty when it has none.
QString command_text(int id);
// Replaces the texts of `menu`'s items (and its sub-menus') by theirs.
void remember_menu_texts(const menu_entry& menu);
// The icon of `id` in the icon strips; -1 for none.
int command_icon(int id);

}  // namespace te
