// ui/menu_style.h: the look of the program's popup menus: a frame in the
// menu colour darkened by 16 around a panel in the menu colour (theme slot
// 16), and items painted by draw_menu_item (selection, ticks, greyed
// texts, keys right-aligned after the tab). Qt lays the menus out; this
// style only paints them and gives items room for the tick and the keys.
// User-interface thread only.
#pragma once

class QMenu;
class QStyle;

namespace ui {

// The one menu style of the run (made on first use, lives for the run).
QStyle* menu_style();

// Gives `menu` the program's menu look.
void style_menu(QMenu& menu);

}  // namespace ui
