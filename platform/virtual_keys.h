// platform/virtual_keys.h: keyboard keys as the program's key codes. Views
// and commands compare keys with the numbers of the Windows virtual-key
// table (0x25 left arrow, 0x41 'A', 0x70 F1, ...); Qt's key codes are
// mapped to them here, once. Pure function, any thread.
#pragma once

namespace platform {

// The virtual-key number of a Qt key code (Qt::Key); 0 for a key that has
// none.
int virtual_key(int qt_key);

// The virtual-key numbers views and the frame compare with.
namespace vk {
inline constexpr int enter = 0x0D;
inline constexpr int escape = 0x1B;
inline constexpr int page_up = 0x21;
inline constexpr int page_down = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int browser_back = 0xA6;
inline constexpr int browser_forward = 0xA7;
inline constexpr int browser_refresh = 0xA8;
inline constexpr int browser_stop = 0xA9;
inline constexpr int browser_home = 0xAC;
inline constexpr int volume_mute = 0xAD;
inline constexpr int volume_down = 0xAE;
inline constexpr int volume_up = 0xAF;
inline constexpr int media_stop = 0xB2;
inline constexpr int media_play_pause = 0xB3;
inline constexpr int f11 = 0x7A;
}  // namespace vk

}  // namespace platform
