// shell/frame_balloon.cpp: the main window's balloon looked up, placed and
// hidden.
#include "shell/frame_balloon.h"

#include "foundation/error_log.h"
#include "render/bubble_window.h"
#include "render/render_window.h"
#include "shell/frame_delegate.h"
#include "ui/element_tip.h"
#include "ui/toolbar.h"
#include "ui/ui_elements.h"
#include "views/navigation_panel.h"
#include "views/view_tooltip.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <optional>

namespace te {

namespace {

// The balloon's layout width, and how long the pointer rests before the
// balloon is looked up again.
constexpr int tip_width = 300;
constexpr int rest_ms = 150;

constexpr char tooltip_place[] = "void __thiscall app_frame::update_tooltip(bool)";

// The right and bottom edges lie one past the last pixel, as holds() reads them: a 20 by 10
// rectangle whose corner maps to (100, 50) becomes {100, 50, 120, 60}, and a pointer at x = 120 is
// outside.
pix::recti screen_rect(const QWidget& widget, const QRect& local)
{
    const QPoint origin = widget.mapToGlobal(local.topLeft());
    return {origin.x(), origin.y(), origin.x() + local.width(), origin.y() + local.height()};
}

bool holds(const pix::recti& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

// The bubble window over `frame`, kept on the screen `frame` is on.
render::bubble_window* make_window(QWidget& frame, const std::atomic<bool>& animate)
{
    // The screen is worked out when the function is called, not when the bubble is made, so a
    // frame moved to another screen gets that one's bounds.
    const auto screen = [&frame] {
        const QScreen* on = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen();
        const QRect r = on ? on->geometry() : QRect(0, 0, 1, 1);
        // QRect::right() is left + width - 1, so one is added for the exclusive edge: a screen
        // 1920 wide starting at 0 gives right = 1920, not 1919.
        return pix::recti{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    return new render::bubble_window(render::fade_divisor(std::rand() % 32768), screen, animate, &frame);
}

}  // namespace

frame_balloon::frame_balloon(parts with)
    : m_parts(with), m_window(make_window(with.frame, with.animate)), m_tip(std::make_unique<ui::ui_elements>())
{
    // pointer_moved() restarts this single shot, so only a pause triggers a lookup: moves at 0,
    // 100 and 200 ms give one update, at about 350 ms.
    m_rest.setSingleShot(true);
    m_rest.setInterval(rest_ms);
    // The timer is a member, so the connection ends with this object and the captured this cannot
    // be used after it.
    QObject::connect(&m_rest, &QTimer::timeout, &with.frame, [this] { update(false); });
}

// Defined here because the header only declares ui::ui_elements, and the unique_ptr needs the
// complete type to delete it.
frame_balloon::~frame_balloon() = default;

// The entries and the hot rectangle are cleared along with the window, because update() reads them
// to decide whether a balloon is still up and may be kept.
void frame_balloon::hide()
{
    m_window->hide_tip();
    m_tip->entries.clear();
    m_hot = {};
    m_from_view = false;
}

bool frame_balloon::wanted() const
{
    const QWidget& frame = m_parts.frame;
    // A scrubber drag holds a mouse button down, so scrubbing is accepted before the test that no
    // button is pressed.
    return frame.isVisible() && frame.isEnabled() && m_parts.render.pointer_shown() &&
           !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
           (m_parts.delegate.scrubbing() ||
            (m_parts.delegate.tooltip_wanted() && QApplication::mouseButtons() == Qt::NoButton));
}

void frame_balloon::update(bool force)
{
    try {
        const QPoint pointer = QCursor::pos();
        const bool shown_wanted = wanted();
        // An unforced update inside the hot rectangle leaves the balloon alone, which avoids
        // hiding and fading in the same one at each rest of the pointer.
        if (shown_wanted && !force && holds(m_hot, pointer) && !m_tip->entries.empty())
            return;
        hide();
        if (!shown_wanted || !m_parts.frame.isActiveWindow())
            return;
        // Reset for each lookup since not every fill sets them: the navigation panel sets m_side
        // to true and the toolbar path leaves it alone, so a toolbar tip would otherwise inherit
        // the side placement.
        m_anchor = {};
        m_side = false;
        m_offset = -1;
        QWidget* under = QApplication::widgetAt(pointer);
        if (!under || under->window() != &m_parts.frame)
            return;
        // The chrome is asked first. When it claims the widget but has nothing to say, the entries
        // stay empty and the test below ends the lookup without asking the view.
        if (!fill_from_chrome(under, pointer)) {
            render::render_window& render = m_parts.render;
            if ((under != &render && !render.isAncestorOf(under)) || !fill_from_view(pointer))
                return;
            m_from_view = true;
        }
        if (m_tip->entries.empty())
            return;
        ui::measure_context context;
        context.margin = 8;
        context.spacing = 4;
        (void)ui::layout_tip(*m_tip, context, tip_width);
        ui::show_element_tip(*m_window, *m_tip, m_offset, m_side, m_anchor);
    } catch (const std::exception& error) {
        log_exception(tooltip_place, error);
    }
}

bool frame_balloon::fill_from_view(QPoint global)
{
    render::render_window& render = m_parts.render;
    view_tooltip tip = m_parts.delegate.view_tooltip_at(render.mapFromGlobal(global));
    if (tip.empty())
        return false;
    *m_tip = std::move(tip.elements);
    // The view answers in the render window's coordinates, while the pointer and both rectangles
    // are kept in screen ones: with the origin at (300, 80), {10, 10, 50, 40} becomes {310, 90,
    // 350, 120}.
    const QPoint origin = render.mapToGlobal(QPoint(0, 0));
    const auto moved = [&origin](const pix::recti& r) {
        return pix::recti{r.left + origin.x(), r.top + origin.y(), r.right + origin.x(), r.bottom + origin.y()};
    };
    m_anchor = moved(tip.anchor);
    m_hot = moved(tip.hot);
    m_side = tip.side;
    m_offset = tip.offset;
    return true;
}

void frame_balloon::fill_from_toolbar(const ui::toolbar& bar, QPoint global)
{
    const int index = bar.button_at(bar.mapFromGlobal(global));
    if (index < 0)
        return;  // the toolbar's empty area: no command, no balloon
    m_parts.delegate.button_tooltip(*m_tip, bar.entry(index).command);
    const pix::recti r = bar.item_rect(index);
    // The hot rectangle is just this button, so resting on the neighbouring one starts a new
    // lookup.
    m_anchor = m_hot = screen_rect(bar, QRect(r.left, r.top, r.width(), r.height()));
}

// True means that the widget belongs to the chrome, not that a tip was filled; callers must still
// look at the entries.
bool frame_balloon::fill_from_chrome(QWidget* widget, QPoint global)
{
    // The frame's toolbars, the editor's strip, the navigation strip and
    // the editor panel's button rows: every button explains its command.
    if (const auto* bar = dynamic_cast<const ui::toolbar*>(widget)) {
        fill_from_toolbar(*bar, global);
        return true;
    }
    if (m_navigation && (widget == m_navigation || m_navigation->isAncestorOf(widget))) {
        const std::optional<QRect> entry = m_navigation->tooltip_at(*m_tip, m_navigation->mapFromGlobal(global));
        if (!entry)
            return true;  // no entry, or a page link: no balloon
        m_anchor = m_hot = screen_rect(*m_navigation, *entry);
        m_side = true;
        return true;
    }
    if (widget == &m_parts.logo) {
        m_parts.delegate.diagnostics_tooltip(*m_tip);
        m_anchor = m_hot = screen_rect(m_parts.logo, m_parts.logo.rect());
        return true;
    }
    return false;
}

}  // namespace te
