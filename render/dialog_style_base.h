// render/dialog_style_base.h: the colours of the windows that paint in the
// dialog style (the main frame, the navigation panel and its status bar,
// the dialog hosts): their background fills the window, and their child
// widgets take them through Qt's palette inheritance: text entries on the
// desktop's window colour (theme colour 12, 66 darker when disabled), every
// other child on the window's background, all text in theme colour 8.
// User-interface thread only.
#pragma once

#include "render/theme_colors.h"

#include <QPalette>

class QWidget;

namespace ui {

// The palette of a dialog-style window with `background` (see above).
QPalette dialog_palette(colorref background);

// What the dialog-style windows share: their background colour.
class dialog_style_base {
public:
    explicit dialog_style_base(colorref background) : m_background(background) {}

    colorref background() const { return m_background; }
    // Changes the colour; apply_dialog_style shows it.
    void set_background(colorref colour) { m_background = colour; }

    // Gives `window` the dialog palette of the background and lets Qt fill
    // the window with it before each paint.
    void apply_dialog_style(QWidget& window) const;

private:
    colorref m_background;
};

}  // namespace ui
