/*
 * Maps a key press to a view action or a command, comparing keys in one normalised form so that
 * keypad and main keyboard presses find the same accelerator.
 */
#include "commands/key_dispatch.h"

#include "commands/app_commands.h"
#include "commands/command_table.h"
#include "platform/virtual_keys.h"
#include "views/view_base.h"

#include <QtCore/qnamespace.h>

namespace te {
namespace {

// Qt also sets KeypadModifier for keypad keys; without this mask, Ctrl with the keypad's Enter
// would not match an entry for Ctrl+Return.
constexpr int counted_modifiers =
    static_cast<int>(Qt::AltModifier) | static_cast<int>(Qt::ControlModifier) | static_cast<int>(Qt::ShiftModifier);

// The Enter of the keypad acts as Return.
int plain_key(int key)
{
    return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

}  // namespace

int accelerator_id(int key, int modifiers)
{
    const int wanted_key = plain_key(key);
    const int wanted_modifiers = modifiers & counted_modifiers;
    for (const accelerator& entry : accelerators()) {
        if (entry.key == wanted_key && entry.modifiers == wanted_modifiers)
            return entry.id;
    }
    return 0;
}

bool app_commands::dispatch_key(view_base* active, int key, int modifiers)
{
    const key_state state{(modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0,
                          (modifiers & Qt::AltModifier) != 0};
    if (active && active->key_down(platform::virtual_key(key), state))
        return true;
    const int id = accelerator_id(key, modifiers);
    // Id 0 means no accelerator matched, so invoke is not called and the key is reported as
    // unhandled.
    return id != 0 && invoke(id);
}

}  // namespace te
