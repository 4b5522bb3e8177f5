// platform/virtual_keys.h: keyboard keys as the program's key codes. Views
// and commands compare keys with the numbers of the Windows virtual-key
// table (0x25 left arrow, 0x41 'A', 0x70 F1, ...); Qt's key codes are
// mapped to them here, once. Pure function, any thread.
#pragma once

namespace platform {

// The virtual-key number of a Qt key code (Qt::Key); 0 for a key that has
// none.
int virtual_key(int qt_key);

}  // namespace platform
