// commands/key_dispatch.h: where a key press goes. The active view takes
// it first; a key it leaves runs the command of the first accelerator
// with the same key and modifiers.
#pragma once

namespace te {

class app_commands;
class view_base;

// The id of the accelerator for Qt `key` with Qt `modifiers` (only Alt,
// Control and Shift count); 0 for none.
int accelerator_id(int key, int modifiers);
// Offers the key to `active` (may be null) as its virtual-key number,
// then runs the accelerator's command through `commands`. True when either
// took it.
[[nodiscard]] bool dispatch_key(app_commands& commands, view_base* active, int key, int modifiers);

}  // namespace te
