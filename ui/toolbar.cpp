// ui/toolbar.cpp: the painted toolbar.
#include "ui/toolbar.h"

#include "render/resource_cache.h"

#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// Keeps a list of entries with their rectangles, paints them and turns pointer and key input into
// calls of two handlers. lay_out computes the rectangles, and hit testing, painting and the
// minimum size read them, so a change that affects a button's size or visibility must be followed
// by lay_out. Two indexes into the list carry the interaction: m_hot for the lit button and
// m_pressed for the one where the left button went down. Commands leave through send, drop-downs
// through drop_down, and either handler may destroy the toolbar.
constexpr int content_padding = 6;  // added to a button's icon and text
constexpr int icon_text_gap = 2;
constexpr int separator_width = 8;

}  // namespace

toolbar::toolbar(QWidget* parent, bool large_icons, pix::sizei button_size)
    : QWidget(parent), m_large(large_icons), m_button_size(button_size)
{
    setObjectName(QStringLiteral("ToolbarWindow32"));
    setFont(get_font(0));
    // Without tracking, Qt reports moves only while a mouse button is down, and the hot button
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void toolbar::add_buttons(const std::vector<toolbar_entry>& entries)
{
    // Entries are only ever appended, so indexes held in m_hot and m_pressed stay valid.
    for (const toolbar_entry& entry : entries)
        m_buttons.push_back({entry, {}});
    lay_out();
}

void toolbar::set_dark(bool dark)
{
    m_dark = dark;
    update();
}

void toolbar::set_button_size(pix::sizei button_size)
{
    m_button_size = button_size;
    lay_out();
}

void toolbar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        lay_out();
}

// Walks the entries from left to right with x as the running edge, then publishes the total extent
// as the widget's minimum size and repaints. Rectangles depend on the font, the icon size, the
// button size and the entries, which is why each setter that touches one of these ends here.
void toolbar::lay_out()
{
    const QFontMetrics metrics(font());
    const int icon = m_large ? 32 : 16;
    int x = 0;
    for (button& b : m_buttons) {
        if (b.entry.hidden) {
            // An empty rectangle at the running edge keeps the index valid without widening the
            // extent.
            b.rect = {x, 0, x, 0};
            continue;
        }
        if (b.entry.separator) {
            b.rect = {x, 0, x + separator_width, m_button_size.cy};
            x += separator_width;
            continue;
        }
        const bool has_icon = b.entry.image >= 0;
        const int text = b.entry.text.empty() ? 0 : metrics.horizontalAdvance(QString::fromStdString(b.entry.text));
        const int content = (has_icon ? icon : 0) + text + (has_icon && text ? icon_text_gap : 0);
        // With a 32-pixel icon and text 40 wide, the content is 32 + 40 + 2 = 74, so the button is
        // 80 wide unless the button size asks for more. The gap counts only when both icon and
        // text are there.
        const int width = std::max(m_button_size.cx, content + content_padding);
        // With an icon, its height alone counts; the font's height is used only for a button
        // without one.
        const int height = std::max(m_button_size.cy, (has_icon ? icon : metrics.height()) + content_padding);
        b.rect = {x, 0, x + width, height};
        x += width;
    }
    const pix::sizei extent = measure_toolbar(*this);
    setMinimumSize(extent.cx, extent.cy);
    update();
}

pix::recti toolbar::item_rect(int index) const
{
    if (index < 0 || index >= button_count())
        return {};
    return m_buttons[static_cast<std::size_t>(index)].rect;
}

// The first entry with the command wins, and separators and hidden entries are searched too. The
// pointer is good only until entries are appended, since the vector may then move them.
toolbar::button* toolbar::find_button(int command)
{
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(),
                                    [command](const button& b) { return b.entry.command == command; });
    return found == m_buttons.end() ? nullptr : &*found;
}

const toolbar_entry* toolbar::find(int command) const
{
    // The cast only lets both lookups share one search; find_button changes nothing.
    const button* b = const_cast<toolbar*>(this)->find_button(command);
    return b ? &b->entry : nullptr;
}

// Repaints but does not lay out: callers whose change can alter a width, such as a new text, call
// lay_out themselves.
template <class Change>
bool toolbar::change(int command, Change&& apply)
{
    button* b = find_button(command);
    if (!b)
        return false;
    apply(b->entry);
    update();
    return true;
}

bool toolbar::set_image(int command, int image)
{
    if (!change(command, [image](toolbar_entry& e) { e.image = image; }))
        return false;
    lay_out();
    return true;
}

bool toolbar::set_checked(int command, bool checked)
{
    return change(command, [checked](toolbar_entry& e) { e.checked = checked; });
}

bool toolbar::set_enabled(int command, bool enabled)
{
    return change(command, [enabled](toolbar_entry& e) { e.enabled = enabled; });
}

bool toolbar::set_text(int command, const std::string& text)
{
    if (!change(command, [&text](toolbar_entry& e) { e.text = text; }))
        return false;
    lay_out();
    return true;
}

bool toolbar::set_hidden(int command, bool hidden)
{
    const toolbar_entry* entry = find(command);
    if (!entry)
        return false;
    // Nothing to lay out, yet the result is still true because the command exists.
    if (entry->hidden == hidden)
        return true;
    (void)change(command, [hidden](toolbar_entry& e) { e.hidden = hidden; });
    lay_out();
    return true;
}

int toolbar::button_at(QPoint point) const
{
    for (int i = 0; i < button_count(); ++i) {
        const button& b = m_buttons[static_cast<std::size_t>(i)];
        if (b.entry.separator || b.entry.hidden)
            continue;
        const pix::recti& r = b.rect;
        // Right and bottom edges are excluded, so of two buttons spanning 0 to 30 and 30 to 60,
        // the point x = 30 belongs to the second only.
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
            return i;
    }
    return -1;
}

void toolbar::set_hot(int index)
{
    if (index == m_hot)
        return;
    m_hot = index;
    update();
}

void toolbar::send(int index)
{
    if (index < 0 || index >= button_count())
        return;
    const toolbar_entry& entry = m_buttons[static_cast<std::size_t>(index)].entry;
    // Keys reach a drop-down button through here; the pointer opens it at the press already. The
    // enabled test is left to drop_down.
    if (entry.drop_down) {
        drop_down(index);
        return;
    }
    if (!entry.enabled || !m_on_command)
        return;
    const auto handler = m_on_command;  // the handler may delete the toolbar
    handler(entry.command);
}

void toolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < button_count(); ++i) {
        const button& b = m_buttons[static_cast<std::size_t>(i)];
        if (b.entry.separator || b.entry.hidden)
            continue;
        toolbar_button look;
        look.command = b.entry.command;
        look.text = b.entry.text;
        look.image = b.entry.image;
        look.enabled = b.entry.enabled;
        look.checked = b.entry.checked;
        // A held button looks pressed only while the pointer is on it: dragging off raises it and
        // coming back lowers it again.
        look.pressed = i == m_pressed && i == m_hot;
        look.hot = i == m_hot;
        look.focused_hot = look.hot && hasFocus();
        look.large_icon = m_large;
        draw_toolbar_button(painter, b.rect, look, m_dark, font());
    }
}

void toolbar::mouseMoveEvent(QMouseEvent* event)
{
    set_hot(button_at(event->position().toPoint()));
}

void toolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = button_at(event->position().toPoint());
    if (index >= 0 && m_buttons[static_cast<std::size_t>(index)].entry.drop_down) {
        drop_down(index);
        return;
    }
    // This may be -1, for a press beside the buttons. A disabled button is recorded as well; send
    // turns it down at the release.
    m_pressed = index;
    set_hot(m_pressed);
    update();
}

void toolbar::drop_down(int index)
{
    const button& b = m_buttons[static_cast<std::size_t>(index)];
    if (!b.entry.enabled || !m_on_drop_down)
        return;
    const QRect local(b.rect.left, b.rect.top, b.rect.width(), b.rect.height());
    const QRect global(mapToGlobal(local.topLeft()), local.size());
    const auto handler = m_on_drop_down;  // the handler may delete the toolbar
    const QPointer<toolbar> alive(this);
    handler(b.entry.command, global);
    // The menu held the pointer while it was open, so no leave reached the
    // bar: a button stays lit only when the pointer is back over it.
    if (alive)
        set_hot(button_at(mapFromGlobal(QCursor::pos())));
}

void toolbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int pressed = m_pressed;
    // Cleared before send, because the command handler may delete the toolbar and no member may be
    // touched after it.
    m_pressed = -1;
    update();
    if (pressed >= 0 && pressed == button_at(event->position().toPoint()))
        send(pressed);
}

void toolbar::leaveEvent(QEvent*)
{
    // During a press the button stays hot here; the moves Qt keeps delivering to the pressed
    // widget update it instead.
    if (m_pressed < 0)
        set_hot(-1);
}

void toolbar::keyPressEvent(QKeyEvent* event)
{
    const int count = button_count();
    switch (event->key()) {
    case Qt::Key_Left:
        if (count)
            set_hot(m_hot <= 0 ? count - 1 : m_hot - 1);
        return;
    case Qt::Key_Right:
        if (count)
            set_hot(m_hot < 0 || m_hot >= count - 1 ? 0 : m_hot + 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no hot button the key goes on to QWidget, so a parent can still make use of it.
        if (m_hot >= 0) {
            send(m_hot);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void toolbar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const bool forward = event->reason() == Qt::TabFocusReason;
    // Only Tab and Shift+Tab choose a button, and one already lit by the pointer is kept.
    if (m_hot >= 0 || (!forward && event->reason() != Qt::BacktabFocusReason))
        return;
    const int count = button_count();
    for (int k = 0; k < count; ++k) {
        const int i = forward ? k : count - 1 - k;
        const toolbar_entry& entry = m_buttons[static_cast<std::size_t>(i)].entry;
        if (!entry.separator && !entry.hidden && entry.enabled) {
            set_hot(i);
            return;
        }
    }
}

void toolbar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Applies even with the pointer over a button; the next mouse move lights it again.
    set_hot(-1);
}

pix::sizei measure_toolbar(const toolbar& bar)
{
    pix::sizei extent;
    for (int i = 0; i < bar.button_count(); ++i) {
        const pix::recti r = bar.item_rect(i);
        // The rectangles already hold running positions, so the largest right edge is the full
        // width and no sum is needed.
        extent.cx = std::max(extent.cx, r.right);
        extent.cy = std::max(extent.cy, r.bottom);
    }
    return extent;
}

void set_toolbar_button_image(toolbar& bar, int command, int image)
{
    bar.set_image(command, image);
}

}  // namespace ui
