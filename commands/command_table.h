// commands/command_table.h: every window command id of the program as
// data: the command bound to it, the maps that bind it, its main menu
// text and its icon, and the accelerator keys in table order. The maps are
// letters: I items view, M media view, F frame, A about view, S settings
// view, T test view.
#pragma once

#include <span>

namespace te {

struct command_row {
    int id;
    const char* command;  // class and argument; in T, 40183 runs the tests
    const char* maps;     // letters of the maps that bind it
    const char* text;     // the text of its first menu item; "" for none
    int icon;             // index into the icon strips; -1 for none
};

struct accelerator {
    int id;
    int key;        // a Qt::Key
    int modifiers;  // Qt::KeyboardModifiers bits
};

// The rows, ordered by id.
std::span<const command_row> command_rows();
// The row of `id`; null for none.
const command_row* find_command_row(int id);
// The keys, in the order the key dispatch tries them.
std::span<const accelerator> accelerators();

}  // namespace te
