// render/button_painting.h: how the program paints its dialog buttons
// (push buttons, check boxes, radio buttons), toolbar buttons and popup-menu
// items in its theme colours, and the colours of the marker commands. The
// callers (dialog host, toolbars, menus) pass the control's state; these
// functions only paint. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/theme_colors.h"

#include <QPainter>

#include <string>

namespace ui {

// The marker commands' colour mixed in: the average of `colour` and red
// (40607, 40613), green (40608) or yellow (40609, 40612); any other id
// gives `colour` itself.
colorref tint_for_command(int command, colorref colour);

enum class button_kind { push, default_push, check_box, radio };

struct button_state {
    bool selected = false;  // being pressed
    bool hot = false;       // under the pointer
    bool focused = false;
    bool disabled = false;
    bool checked = false;   // check boxes and radio buttons
};

// The size a button needs at `available` width: an indent (40 for check
// boxes and radio buttons, else 16) plus 40 with an icon, then the text
// (kind 0, wrapped), or a caption (kind 1) and a detail (kind 0) 16 apart;
// height the largest of 56 with an icon, detail height + 16, text height + 16.
pix::sizei measure_button(button_kind kind, const std::string& text, int icon, const std::string& detail,
                     int available);

// Paints a dialog button into `r` over the dialog `background`.
void draw_host_button(QPainter& painter, const pix::recti& r, button_kind kind, const button_state& state,
                      const std::string& text, int icon, const std::string& detail, colorref background);

struct toolbar_button {
    int command = 0;
    std::string text;
    int image = -2;  // -2: no image
    bool enabled = true;
    bool pressed = false;
    bool checked = false;
    bool hot = false;
    bool focused_hot = false;  // hot while the toolbar has the keyboard focus
    bool large_icon = false;   // the image is of the 32-pixel list
};

// Paints a toolbar button into `r` in the light or dark variant with the
// toolbar's `font`; returns the text colour it chose.
colorref draw_toolbar_button(QPainter& painter, const pix::recti& r, const toolbar_button& button, bool dark,
                             const QFont& font);

struct menu_item {
    int command = 0;
    std::string text;  // the accelerator follows a tab
    int icon = -1;
    bool separator = false;
    bool greyed = false;
    bool selected = false;
    bool checked = false;
};

// Paints a popup-menu item into `r`.
void draw_menu_item(QPainter& painter, const pix::recti& r, const menu_item& item);

}  // namespace ui
