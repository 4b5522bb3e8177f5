// ui/list_window.cpp: the auto-complete list.
#include "ui/list_window.h"

#include "foundation/arithmetic.h"
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "ui/control_base.h"
#include "ui/suggestion_source.h"
#include "ui/text_parts_drawing.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace ui {

namespace {

// Shows a source's suggestion lines and turns pointer, wheel and selection calls into a chosen
// line. results_changed copies the lines, and layout gives each a rectangle in content
// coordinates, which do not change with scrolling; painting and hit testing apply m_scroll
// themselves. Clicks and move_selection both go through select, which either writes the edit or
// hands the line to the source. m_lines and m_bounds must stay the same length, so layout has to
// follow each change of the lines.
constexpr int top_gap = 4;
// Presses in this right-hand strip drag the thumb instead of choosing a line; at width 300 it
// starts at x = 269.
constexpr int strip = 32;

int line_pitch()
{
    return get_font_height(0) + 4;
}

}  // namespace

list_window::list_window(QWidget& parent, std::shared_ptr<suggestion_source_i> source, QLineEdit* edit,
                         list_hooks hooks)
    : QWidget(&parent), m_source(std::move(source)), m_edit(edit), m_hooks(std::move(hooks))
{
    setFont(get_font(0));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);  // a click leaves the focus in the edit
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

int list_window::preferred_height() const
{
    return (m_source ? m_source->preferred_lines() : 0) * line_pitch() + 2 * top_gap;
}

void list_window::layout()
{
    const int pitch = line_pitch();
    m_bounds.resize(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const int top = top_gap + static_cast<int>(i) * pitch;
        m_bounds[i] = {0, top, width(), top + pitch};
    }
    m_content = static_cast<int>(m_lines.size()) * pitch + 2 * top_gap;
    update();
}

void list_window::results_changed()
{
    m_lines = m_source ? m_source->results() : std::vector<te::text_parts>();
    m_hover = -1;
    // Must be reset before select(0) below: select ignores the index already selected, so a new
    // first line would not reach the source.
    m_selected = -1;
    layout();
    m_scroll = 0;
    update();
    // Selecting here would overwrite what the user is typing, so a source that fills the edit
    // starts with no selection.
    if (!m_source || m_source->fills_edit())
        return;
    if (!m_lines.empty())
        select(0);
    // Also called for empty results, with false, so the owner can react to having no line.
    if (m_hooks.selection_changed)
        m_hooks.selection_changed(m_selected >= 0);
}

void list_window::clear()
{
    m_lines.clear();
    m_hover = -1;
    m_selected = -1;
    m_scroll = 0;
    layout();
    hide();
}

int list_window::find_item(QPoint point) const
{
    const int x = point.x();
    const int y = point.y() + m_scroll;
    for (std::size_t i = 0; i < m_bounds.size(); ++i) {
        const pix::recti& r = m_bounds[i];
        // Neighbouring lines share an edge; the scan runs from the top, so y = 24 belongs to the
        // line spanning 4 to 24.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void list_window::scroll_to(int offset)
{
    const int most = m_content - height();
    // Content 500 in a height of 200 allows 0 to 300: an offset of 350 becomes 300 and -20 becomes
    // 0. Content that fits stays at 0.
    const int wanted = most < 1 || offset < 0 ? 0 : std::min(offset, most);
    if (wanted == m_scroll)
        return;
    m_scroll = wanted;
    layout();
}

void list_window::make_visible(int index)
{
    const pix::recti& r = m_bounds[static_cast<std::size_t>(index)];
    // Scrolls only as far as needed: at scroll 0 and height 200, a line from 204 to 224 moves the
    // list to 24.
    if (r.top < m_scroll)
        scroll_to(r.top);
    else if (r.bottom > m_scroll + height())
        scroll_to(r.bottom - height());
}

void list_window::select(int index)
{
    // Selecting the current line again does nothing, so the edit is not rewritten; -1 passes and
    // clears the selection.
    if (index == m_selected || index >= static_cast<int>(m_lines.size()))
        return;
    m_selected = index;
    update();
    if (index < 0)
        return;
    const te::text_parts& line = m_lines[static_cast<std::size_t>(index)];
    if (m_source && !m_source->fills_edit())
        m_source->line_chosen(line);
    else if (m_edit) {
        // The edit's change stores the text but starts no search.
        ++m_updating;
        // setText emits its change signal during the call, so a handler that checks updating()
        // sees true.
        m_edit->setText(QString::fromStdString(line.to_query_text(false)));
        // With everything selected, the next typed character replaces the suggestion.
        m_edit->selectAll();
        m_edit->setFocus(Qt::OtherFocusReason);
        --m_updating;
    }
    make_visible(index);
}

void list_window::move_selection(int step)
{
    const int count = static_cast<int>(m_lines.size());
    if (count == 0)
        return;
    if (step <= 0)
        select(m_selected <= 0 ? count - 1 : m_selected - 1);
    else
        select(m_selected < 0 || m_selected >= count - 1 ? 0 : m_selected + 1);
}

void list_window::set_hover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    update();
}

void list_window::paintEvent(QPaintEvent* event)
{
    draw_context context(*this);
    QPainter& painter = context.painter();
    painter.fillRect(event->rect(), qcolor_from_colorref(theme_color(11)));
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const pix::recti r = offset_rect(m_bounds[i], QPoint(0, m_scroll));
        if (r.left >= width() || r.top >= height() || r.right <= 0 || r.bottom <= 0)
            continue;
        if (static_cast<int>(i) == m_hover)
            painter.fillRect(to_qrect(r), qcolor_from_colorref(theme_color(9)));
        // Filled after the hover colour, so the selection lies on top when a line is both.
        if (static_cast<int>(i) == m_selected)
            painter.fillRect(to_qrect(r), qcolor_from_colorref(theme_color(10)));
        draw_text_parts(context, m_lines[i], {r.left + 8, r.top + 4, r.right - 8, r.bottom - 4});
    }
    if (m_lines.empty() && m_source)
        context.draw_text(m_source->empty_hint(), {32, 32, width() - 32, height() - 32}, 1, align_wrap_center,
                          theme_color(14));
    if (m_content <= height())
        return;
    // Content 1000, height 200 and scroll 400 give a thumb at 80, 40 long; at the largest scroll,
    // 800, it ends at the bottom edge.
    const int top = te::mul_div(m_scroll, height(), m_content);
    const int length = te::mul_div(height(), height(), m_content);
    const colorref thumb = pick_state_color(m_over_strip, m_dragging, theme_color(9));
    if (m_over_strip || m_dragging) {
        painter.fillRect(QRect(width() - 26, 0, 26, height()), qcolor_from_colorref(0x282828));
        painter.fillRect(QRect(width() - 22, top, 18, length), qcolor_from_colorref(thumb));
    } else {
        painter.fillRect(QRect(width() - 12, top, 8, length), qcolor_from_colorref(thumb));
    }
}

void list_window::resizeEvent(QResizeEvent*)
{
    layout();
}

void list_window::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        // Measured from where the drag began, so rounding does not build up: 10 pixels down with
        // content 1000 and height 200 scrolls by 50. The max keeps the divisor above zero.
        scroll_to(te::mul_div(at.y() - m_drag_start_y, m_content, std::max(1, height())) + m_drag_start_scroll);
        return;
    }
    const bool over = at.x() > width() - strip;
    if (over != m_over_strip) {
        m_over_strip = over;
        update();
    }
    set_hover(find_item(at));
}

void list_window::leaveEvent(QEvent*)
{
    m_hover = -1;
    m_over_strip = false;
    update();
}

void list_window::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    update();
    if (at.x() > width() - strip) {
        if (!m_dragging) {
            m_drag_start_y = at.y();
            m_drag_start_scroll = m_scroll;
            m_dragging = true;
        }
        // Returns before click, so grabbing the thumb does not choose the line beneath it.
        return;
    }
    click(at, /*double_click=*/false);
}

void list_window::click(QPoint at, bool double_click)
{
    const int index = find_item(at);
    set_hover(index);
    select(index);
    // A click off the lines clears the selection and still asks the source, with a null line.
    const te::text_parts* line = index < 0 ? nullptr : &m_lines[static_cast<std::size_t>(index)];
    if (m_source && m_source->line_clicked(line, double_click) && m_hooks.confirm)
        m_hooks.confirm();
}

void list_window::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_drag_start_y = 0;
    update();
}

void list_window::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers an ordinary press first, so the line is usually selected already and this call
    // mainly reports the double click.
    click(event->position().toPoint(), /*double_click=*/true);
}

void list_window::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll: an ignored wheel event goes on to the parent widget.
    if (m_content <= height()) {
        event->ignore();
        return;
    }
    // A common notch of 120 moves 60 pixels; a positive delta scrolls towards the top.
    scroll_to(m_scroll - event->angleDelta().y() / 2);
    // The lines moved under the resting pointer: light the one it is on now.
    set_hover(find_item(event->position().toPoint()));
    event->accept();
}

}  // namespace ui
