// commands/key_dispatch.h: where a key press goes. The active view takes
// it first; a key it leaves runs the command of the first accelerator
// with the same key and modifiers.
#pragma once

namespace te {

// The id of the accelerator for Qt `key` with Qt `modifiers` (only Alt,
// Control and Shift count); 0 for none. (app_commands::dispatch_key, in the
// same file, offers a key to the active view and then to its accelerator.)
int accelerator_id(int key, int modifiers);

}  // namespace te
