// commands/menu_text.h: the display text of a menu item: its text with a
// mnemonic the program chooses, then its keys after a tab.
#pragma once

#include <QString>

#include <set>

namespace te {

struct accelerator;

// The characters already given as mnemonics during one walk of menus
// (exact UTF-16 code units: "S" and "s" differ).
using taken_mnemonics = std::set<char16_t>;

// The name of one key: "Alt+", "Ctrl+", "Shift+" in this order, then the
// key's native name ("Enter", "Backspace", "Insert", "Delete" for those).
QString key_text(const accelerator& key);
// The keys of `id`, each by key_text, joined by " OR "; empty for none.
QString keys_text(int id);
// `text` with its first free character (not a blank, not in `taken`)
// marked as mnemonic and added to `taken`, "&" dropped, cut at a tab; then
// "\t" and keys_text(id) when `id` has keys. At most 127 characters.
QString format_menu_text(const QString& text, int id, taken_mnemonics& taken);

}  // namespace te
