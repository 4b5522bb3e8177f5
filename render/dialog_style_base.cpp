// render/dialog_style_base.cpp: the dialog-style palette.
#include "render/dialog_style_base.h"

#include "render/colors.h"

#include <QWidget>

namespace ui {

namespace {

// Negative, so adding it darkens: a channel of 240 becomes 174.
constexpr int disabled_edit_step = -66;

}  // namespace

QPalette dialog_palette(colorref background)
{
    QPalette palette;
    const QColor back = qcolor_from_colorref(background);
    const QColor text = qcolor_from_colorref(theme_color(8));
    for (const auto role : {QPalette::Window, QPalette::Button})
        palette.setColor(QPalette::All, role, back);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::All, role, text);
    palette.setColor(QPalette::All, QPalette::Base, qcolor_from_colorref(theme_color(12)));
    // Must follow the line that sets Base for all groups, since QPalette::All includes Disabled
    // and would overwrite this darker colour.
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     qcolor_from_colorref(add_to_channels(theme_color(12), disabled_edit_step)));
    return palette;
}

// The palette is a snapshot: theme colours and background are read at this call, so a later change
// to either shows only after calling it again.
void dialog_style_base::apply_dialog_style(QWidget& window) const
{
    window.setPalette(dialog_palette(m_background));
    window.setAutoFillBackground(true);
}

}  // namespace ui
