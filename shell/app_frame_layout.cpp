// shell/app_frame_layout.cpp: the main window's children placed from the
// rectangle table, and its full-screen state.
#include "shell/app_frame.h"

#include "render/colors.h"
#include "render/logo_window.h"
#include "render/render_window.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"
#include "shell/search_edit.h"
#include "shell/settings_values.h"
#include "ui/toolbar.h"
#include "ui/window_pos.h"
#include "views/edit_panel.h"
#include "views/nav_status_bar.h"
#include "views/navigation_panel.h"

namespace te {

namespace {

// The rectangle is set before the visibility, so a child being shown appears at its new place. An
// empty rectangle hides the child even when the table marks it shown: 0 by 30 pixels counts as
// hidden.
void place(QWidget& child, const placed_child& where)
{
    const pix::recti& r = where.rect;
    child.setGeometry(r.left, r.top, r.width(), r.height());
    child.setVisible(where.shown && r.width() > 0 && r.height() > 0);
}

}  // namespace

// Collects what lay_out_frame is told about the window. The four toolbars are measured anew on
// each call, because hidden buttons, new texts and fonts change their size; create_toolbars must
// therefore have run before.
frame_layout_input app_frame::layout_input() const
{
    frame_layout_input in;
    in.width = width();
    in.height = height();
    in.font_height = ui::get_font_height(0);
    in.mode = m_delegate.view_mode();
    in.full_screen = m_delegate.full_screen();
    in.show_nav_bar = m_values.show_nav_bar;
    in.show_media_tools = m_values.show_media_tools;
    in.view_uses_render = m_delegate.view_uses_render();
    in.browse_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::browse));
    in.folder_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::folder));
    in.media_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::media));
    in.view_toolbar = ui::measure_toolbar(toolbar(frame_toolbar::view));
    return in;
}

void app_frame::follow_background()
{
    // refresh_toolbars tests the same condition to darken the toolbars. Change both together, or
    // the bars and the window behind them no longer match.
    const bool dark = m_delegate.full_screen() && m_delegate.view_mode() == te::view_mode::media;
    const QColor colour = ui::qcolor_from_colorref(ui::theme_color(dark ? 13 : 11));
    // This runs with every layout, so also at each step of a resize. Leaving early spares the
    // window a palette change, and the repaint it brings, when the colour is already right.
    if (palette().color(QPalette::Window) == colour)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void app_frame::update_layout()
{
    follow_background();
    // Copied because the next statement overwrites m_layout, and the comparison below needs the
    // old rectangles.
    const frame_layout before = m_layout;
    m_layout = lay_out_frame(layout_input());
    // A balloon explains what lies under the pointer where it was: once the
    // children move or hide (full screen left, a resize), it goes.
    if (m_layout != before)
        m_balloon.hide();
    place(toolbar(frame_toolbar::browse), m_layout.browse_toolbar);
    place(toolbar(frame_toolbar::folder), m_layout.folder_toolbar);
    place(toolbar(frame_toolbar::media), m_layout.media_toolbar);
    place(toolbar(frame_toolbar::view), m_layout.view_toolbar);
    // The search box, navigation panel, strip and edit panel may be null, as the frame can be laid
    // out before they are set. The logo and render windows are used without a test and must exist
    // by the first layout.
    if (m_search)
        place(*m_search, m_layout.search);
    if (m_navigation)
        place(*m_navigation, m_layout.navigation);
    if (m_nav_strip)
        place(*m_nav_strip, m_layout.status_bar);
    place(*m_logo, m_layout.logo);
    place(*m_render, m_layout.render);
    if (m_edit_panel) {
        ui::window_pos moves(0, 0);
        m_edit_panel->place(moves, m_layout.edit_panel.rect, m_layout.edit_panel.shown);
        moves.apply();
    }
}

void app_frame::set_edit_panel(edit_panel* panel)
{
    m_edit_panel = panel;
    update_layout();
}

void app_frame::set_navigation(navigation_panel* panel, nav_status_bar* strip)
{
    m_navigation = panel;
    m_nav_strip = strip;
    m_balloon.set_navigation(panel);
    update_layout();
}

bool app_frame::set_full_screen(bool on)
{
    // A repeated request must not get past here: a second call with true would save the
    // full-screen rectangle over the one to return to.
    if (on == isFullScreen())
        return false;
    if (on) {
        m_was_maximized = isMaximized();
        // Read before showFullScreen changes it. For a maximized window geometry() is the
        // maximized rectangle, so normalGeometry() supplies the size the window has when restored.
        m_geometry_before_full_screen = m_was_maximized ? normalGeometry() : geometry();
        m_placement_before_full_screen = saveGeometry();
        showFullScreen();
    } else {
        showNormal();
        // The normal rectangle is put back before maximizing again, so that a later restore from
        // the maximized state finds it.
        setGeometry(m_geometry_before_full_screen);
        if (m_was_maximized)
            showMaximized();
        m_placement_before_full_screen.clear();
    }
    // The layout takes its full-screen flag from the delegate, not from isFullScreen(), and this
    // function does not set that flag.
    update_layout();
    return true;
}

void app_frame::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_balloon.hide();  // its place on the screen was the old one
}

void app_frame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame's children get their rectangles first, so the delegate lays out its view against
    // the render window's new size.
    update_layout();
    m_delegate.update_layout();  // the shown view follows the new size
}

}  // namespace te
