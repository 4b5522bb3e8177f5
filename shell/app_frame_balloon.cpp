// shell/app_frame_balloon.cpp: the main window's balloon, which explains
// what lies under the pointer: a toolbar button, a navigation entry, the
// logo or what the view draws.
#include "shell/app_frame.h"

#include "foundation/error_log.h"
#include "render/bubble_window.h"
#include "render/logo_window.h"
#include "render/render_window.h"
#include "ui/element_tip.h"
#include "ui/toolbar.h"
#include "ui/ui_elements.h"
#include "views/navigation_panel.h"
#include "views/view_tooltip.h"

#include <QApplication>
#include <QCursor>

namespace te {

namespace {

// The balloon's layout width.
constexpr int tip_width = 300;

constexpr char tooltip_place[] = "void __thiscall app_frame::update_tooltip(bool)";

// Maps only the top left corner and adds the size, so right and bottom are exclusive: a 24 by 20
// rectangle whose corner maps to (110, 54) gives {110, 54, 134, 74}.
pix::recti screen_rect(const QWidget& widget, const QRect& local)
{
    const QPoint origin = widget.mapToGlobal(local.topLeft());
    return {origin.x(), origin.y(), origin.x() + local.width(), origin.y() + local.height()};
}

// The right and bottom edges are outside: with left 110 and right 134, x = 133 is held and 134 is
// not. A rectangle of no width or height holds no point.
bool holds(const pix::recti& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

}  // namespace

// The entries and the hot rectangle are emptied together, so the next update_tooltip cannot take
// its early return and looks the pointer's place up anew.
void app_frame::hide_tooltip()
{
    m_balloon->hide_tip();
    m_tip->entries.clear();
    m_tip_hot = {};
    m_bubble_shown = false;
}

void app_frame::update_tooltip(bool force)
{
    try {
        const QPoint pointer = QCursor::pos();
        // No balloon while a button holds the pointer (a view tool drags), a
        // menu is open, or a pop-up holds the window (it disables it), except
        // the scrubber's preview while it is dragged.
        const bool wanted = isVisible() && isEnabled() && !QApplication::activePopupWidget() &&
                            !QApplication::activeModalWidget() &&
                            (m_delegate.scrubbing() ||
                             (m_delegate.tooltip_wanted() && QApplication::mouseButtons() == Qt::NoButton));
        // While the pointer stays inside the hot rectangle the shown balloon is kept. A lookup
        // that left no entries is repeated, even there.
        if (wanted && !force && holds(m_tip_hot, pointer) && !m_tip->entries.empty())
            return;
        // Hiding comes before the remaining checks, so each return below leaves no old balloon
        // behind.
        hide_tooltip();
        if (!wanted || !isActiveWindow())
            return;
        // hide_tooltip leaves these three alone, and fill_tooltip sets the side for navigation
        // entries only and never the offset; without the reset, values of the previous tip would
        // carry over.
        m_tip_anchor = {};
        m_tip_side = false;
        m_tip_offset = -1;
        bool from_render = false;
        QWidget* under = QApplication::widgetAt(pointer);
        if (!under || under->window() != this)
            return;
        // The toolbars, navigation and logo are asked first; the view is asked only when none of
        // them claims the widget.
        if (!fill_tooltip(under, pointer)) {
            if (under != m_render && !m_render->isAncestorOf(under))
                return;
            view_tooltip tip = m_delegate.view_tooltip_at(m_render->mapFromGlobal(pointer));
            if (tip.empty())
                return;
            *m_tip = std::move(tip.elements);
            // The view answers in the render window's coordinates, while the balloon and the hot
            // test use global ones: with the origin at (200, 100), {10, 20, 50, 40} becomes {210,
            // 120, 250, 140}.
            const QPoint origin = m_render->mapToGlobal(QPoint(0, 0));
            const auto moved = [&origin](const pix::recti& r) {
                return pix::recti{r.left + origin.x(), r.top + origin.y(), r.right + origin.x(), r.bottom + origin.y()};
            };
            m_tip_anchor = moved(tip.anchor);
            m_tip_hot = moved(tip.hot);
            m_tip_side = tip.side;
            m_tip_offset = tip.offset;
            from_render = true;
        }
        // Reached with no entries when fill_tooltip claimed the widget but had nothing to explain.
        if (m_tip->entries.empty())
            return;
        m_bubble_shown = from_render;
        ui::measure_context context;
        context.margin = 8;
        context.spacing = 4;
        (void)ui::layout_tip(*m_tip, context, tip_width);
        ui::show_element_tip(*m_balloon, *m_tip, m_tip_offset, m_tip_side, m_tip_anchor);
    } catch (const std::exception& error) {
        log_exception(tooltip_place, error);
    }
}

// True means the widget is one of the frame's own, even if no entry was added; false leaves the
// lookup to the view.
bool app_frame::fill_tooltip(QWidget* widget, QPoint global)
{
    for (ui::toolbar* bar : m_toolbars) {
        if (widget != bar)
            continue;
        const int index = bar->button_at(bar->mapFromGlobal(global));
        if (index < 0)
            return true;  // the toolbar's empty area: no command, no balloon
        m_delegate.button_tooltip(*m_tip, bar->entry(index).command);
        const pix::recti r = bar->item_rect(index);
        // The whole button is the hot rectangle, so moving within it keeps the balloon and moving
        // to the next button makes a new one.
        m_tip_anchor = m_tip_hot = screen_rect(*bar, QRect(r.left, r.top, r.width(), r.height()));
        return true;
    }
    if (m_navigation && (widget == m_navigation || m_navigation->isAncestorOf(widget))) {
        QRect entry;
        if (!m_navigation->tooltip_at(*m_tip, m_navigation->mapFromGlobal(global), entry))
            return true;  // no entry, or a page link: no balloon
        m_tip_anchor = m_tip_hot = screen_rect(*m_navigation, entry);
        m_tip_side = true;
        return true;
    }
    if (widget == m_logo) {
        m_delegate.diagnostics_tooltip(*m_tip);
        m_tip_anchor = m_tip_hot = screen_rect(*m_logo, m_logo->rect());
        return true;
    }
    return false;
}

}  // namespace te
