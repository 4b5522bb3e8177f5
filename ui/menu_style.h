// ui/menu_style.h: the look of the program's popup menus: a frame in the
// menu colour darkened by 16 around a panel in the menu colour (theme slot
// 16), and items painted by draw_menu_item (selection, ticks, greyed
// texts, keys right-aligned after the tab). An item is painted with the
// command id its action carries as data (the marker commands tint a
// ticked row) and the icon its builder gave it (set_menu_icon). Qt lays
// the menus out; this style only paints them and gives items room for the
// tick and the keys. User-interface thread only.
#pragma once

class QAction;
class QMenu;
class QStyle;

namespace ui {

// The one menu style of the run (made on first use, lives for the run).
QStyle* menu_style();

// Gives `menu` the program's menu look.
void style_menu(QMenu& menu);

// Gives `action` the icon `icon` of the 16-pixel list (-1: none), which
// the menu style paints at the left of its item.
void set_menu_icon(QAction& action, int icon);
// The icon set_menu_icon gave `action`; -1 for none.
[[nodiscard]] int menu_icon(const QAction& action);

}  // namespace ui
