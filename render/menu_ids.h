// render/menu_ids.h: the program's menus by name (commands/menu_layout.cpp
// holds their layouts). Plain constants, any thread.
#pragma once

namespace te::menu_id {

inline constexpr int main = 100;      // the main menu of button 2050
inline constexpr int items = 179;     // the items view's context menu
inline constexpr int sort = 208;      // the sort menu of button 2049
inline constexpr int tools = 209;     // the tools menu of button 40387
inline constexpr int test = 218;      // the test menu of button 40572
inline constexpr int bar = 219;       // the context menu outside the drawing area
inline constexpr int media = 40002;   // the media context menu

}  // namespace te::menu_id
