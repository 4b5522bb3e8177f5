// ui/choices.cpp: the combo, date and check controls.
#include "ui/choices.h"

#include "render/button_painting.h"
#include "render/resource_cache.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/host_button.h"
#include "ui/window_pos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <algorithm>

namespace ui {

namespace {

// Puts Qt input widgets behind the dialog controls and carries values both ways between widget and
// m_value. Constructors create and fill the widgets; bind connects their change signals
// afterwards, so the first filling stores nothing. From then on edits flow into m_value through
// the signals, and refresh carries m_value back to the widgets of Combo and Date. Layout runs
// measure, then set_bounds, then position_windows, because the later steps use sizes the earlier
// ones kept. A Check can also hold a nested control, to which it passes on most calls.
constexpr int side_box_width = 166;
constexpr int nested_indent = 32;

// The pickers' blank: the lowest day with a blank text in its place.
const QDate blank_date(1601, 1, 1);

}  // namespace

Combo::Combo(control_host& host, std::string label, std::string& value, const std::vector<std::string>& items)
    : m_value(value), m_window(new QComboBox(&host)), m_label(std::move(label))
{
    host.next_control_id();
    m_window->setObjectName(QStringLiteral("TSVR_COMBO"));
    m_window->setEditable(true);
    // Keeps Return from adding typed text to the list; the text still counts as the value.
    m_window->setInsertPolicy(QComboBox::NoInsert);
    m_window->setFont(get_font(0));
    for (const std::string& item : items)
        m_window->addItem(QString::fromStdString(item));
    // Has to follow the filling: Qt selects the first item added to an empty combo, which would
    // otherwise replace the value shown.
    m_window->setEditText(QString::fromStdString(value));
    m_window->hide();
}

QComboBox* Combo::window() const
{
    return m_window;
}

void Combo::add_items(const std::vector<std::string>& items)
{
    if (!m_window)
        return;
    // Adding to an empty combo makes Qt select the new item and change the text, which after bind
    // also reaches m_value. Setting the remembered text again at the end undoes both. Items
    // already listed, compared with case, are skipped, so repeated calls add no duplicates.
    const QString shown = m_window->currentText();
    for (const std::string& item : items)
        if (const QString text = QString::fromStdString(item); m_window->findText(text) < 0)
            m_window->addItem(text);
    m_window->setEditText(shown);
}

void Combo::bind(control_host&)
{
    // The connection holds a shared_ptr to the control, so the control lives at least until the
    // widget is deleted, which drops the connection. The control must therefore be owned by a
    // shared_ptr before bind.
    auto self = shared_from_this();
    if (m_window)
        QObject::connect(m_window, &QComboBox::currentTextChanged, m_window,
                         [self](const QString& text) { self->m_value = text.toStdString(); });
}

void Combo::enable(bool on)
{
    enable_window(m_window, on);
}

void Combo::refresh()
{
    if (m_window)
        m_window->setEditText(QString::fromStdString(m_value));
}

void Combo::destroy_windows()
{
    delete m_window.data();
}

pix::sizei Combo::measure(const measure_context&, int available)
{
    // The extra 8 pixels stay free below the widget, since position_windows gives it only its hint
    // height.
    return {available, (m_window ? m_window->sizeHint().height() : 0) + 8};
}

void Combo::position_windows(const measure_context&, window_pos& batch)
{
    const int height = m_window ? m_window->sizeHint().height() : 0;
    batch.move(m_window, {input_left(m_bounds, m_label), m_bounds.top, m_bounds.right, m_bounds.top + height},
               m_visible);
}

void Combo::draw(draw_context& context, QPoint offset)
{
    draw_label(context, m_bounds, offset, m_label);
}

Date::Date(control_host& host, std::string label, te::date_t& value)
    : m_value(value), m_date(new QDateEdit(&host)), m_time(new QTimeEdit(&host)), m_label(std::move(label))
{
    host.next_control_id();
    host.next_control_id();
    m_date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // Qt shows the special text only at a picker's minimum, so the minimum must be the very day
    // refresh sets for a blank.
    m_date->setMinimumDate(blank_date);
    m_date->setCalendarPopup(true);
    // Drops the time zone mark from the long format: "h:mm:ss AP t" becomes "h:mm:ss AP".
    m_time->setDisplayFormat(QLocale::system().timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t")));
    for (QDateTimeEdit* picker : {static_cast<QDateTimeEdit*>(m_date), static_cast<QDateTimeEdit*>(m_time)}) {
        picker->setFont(get_font(0));
        picker->hide();
    }
    refresh();
}

QDateEdit* Date::date_window() const
{
    return m_date;
}

QTimeEdit* Date::time_window() const
{
    return m_time;
}

void Date::bind(control_host&)
{
    auto self = shared_from_this();
    if (m_date)
        QObject::connect(m_date, &QDateEdit::dateChanged, m_date, [self] { self->store(); });
    if (m_time)
        QObject::connect(m_time, &QTimeEdit::timeChanged, m_time, [self] { self->store(); });
}

// Runs when either picker changes and always reads both, so choosing a day while the time is blank
// stores that day at 00:00. A combination from_civil rejects is stored as a default date_t.
void Date::store()
{
    if (!m_date || !m_time)
        return;
    // An edited picker shows what it holds from now on.
    m_date->setSpecialValueText({});
    m_time->setSpecialValueText({});
    const QDate day = m_date->date();
    const QTime time = m_time->time();
    const auto value = te::date_t::from_civil(
        {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second(), time.msec()});
    m_value = value.value_or(te::date_t());
}

void Date::enable(bool on)
{
    enable_window(m_date, on);
    enable_window(m_time, on);
}

void Date::refresh()
{
    if (!m_date || !m_time)
        return;
    // Without the blockers, setting the pickers after bind would call store halfway through: a
    // blank would be written to m_value as a day in 1601 and its blank text cleared.
    const QSignalBlocker quiet_date(m_date.data());
    const QSignalBlocker quiet_time(m_time.data());
    // A date after today is a date all the same (where a clock shift put a
    // photo); no date, or one that stands for none, shows the blank.
    const auto civil = te::is_plausible_day(m_value.day_number(), UINT64_MAX) ? m_value.to_civil() : std::nullopt;
    if (!civil) {
        // The lowest value shows the special text, a blank.
        m_date->setSpecialValueText(QStringLiteral(" "));
        m_date->setDate(blank_date);
        m_time->setMinimumTime(QTime(0, 0));
        m_time->setSpecialValueText(QStringLiteral(" "));
        m_time->setTime(QTime(0, 0));
        return;
    }
    // The blank texts must go first, or a real time of midnight, the time picker's minimum, would
    // show as blank.
    m_date->setSpecialValueText({});
    m_time->setSpecialValueText({});
    m_date->setDate(QDate(civil->year, civil->month, civil->day));
    m_time->setTime(QTime(civil->hour, civil->minute, civil->second, civil->millisecond));
}

void Date::destroy_windows()
{
    delete m_date.data();
    delete m_time.data();
}

pix::sizei Date::measure(const measure_context&, int available)
{
    return {available, input_line_height()};
}

void Date::position_windows(const measure_context&, window_pos& batch)
{
    const int a = input_left(m_bounds, m_label);
    // Halves the space right of the label and leaves 8 pixels between the pickers: with a = 100
    // and right = 300 the date takes 100 to 196 and the time 204 to 300.
    const int middle = (a + m_bounds.right) / 2;
    batch.move(m_date, {a, m_bounds.top, middle - 4, m_bounds.bottom}, m_visible);
    batch.move(m_time, {middle + 4, m_bounds.top, m_bounds.right, m_bounds.bottom}, m_visible);
}

void Date::draw(draw_context& context, QPoint offset)
{
    draw_label(context, m_bounds, offset, m_label);
}

Check::Check(control_host& host, const std::string& text, bool& value, bool radio, bool side_by_side)
    : m_value(value), m_radio(radio), m_side_by_side(side_by_side), m_text(text)
{
    auto* button = new host_button(host, host.next_control_id(), text,
                                   radio ? button_kind::radio : button_kind::check_box);
    button->setCheckable(true);
    // Qt unchecks the other auto-exclusive buttons of the same parent when one is checked. Each of
    // those emits toggled(false), so its store clears its own value and disables its nested
    // control.
    button->setAutoExclusive(radio);
    button->setChecked(value);
    m_window = button;
}

Check::Check(control_host& host, int icon, const std::string& text, bool& value, bool radio)
    : Check(host, text, value, radio, false)
{
    m_icon = icon;
}

QAbstractButton* Check::window() const
{
    return m_window;
}

void Check::store(bool checked)
{
    // The value and the nested control are brought up to date before the notification, so whoever
    // is told finds both in their new state.
    m_value = checked;
    if (nested)
        nested->enable(checked);
    notify_changed();
}

void Check::bind(control_host& host)
{
    auto self = shared_from_this();
    if (m_window) {
        // The cast holds because the constructor puts nothing but a host_button into m_window. The
        // detail text and the nested control are read here, so they have to be set before bind.
        host.set_button_face(static_cast<host_button*>(m_window.data())->id(), m_icon, detail);
        QObject::connect(m_window, &QAbstractButton::toggled, m_window, [self](bool on) { self->store(on); });
    }
    if (!nested)
        return;
    nested->bind(host);
    // Starts the nested control in step with the box, since toggled fires only on later changes.
    nested->enable(m_value);
}

void Check::enable(bool on)
{
    if (nested)
        nested->enable(on);
    enable_window(m_window, on);
}

void Check::destroy_windows()
{
    if (nested)
        nested->destroy_windows();
    delete m_window.data();
}

pix::sizei Check::measure(const measure_context& context, int available)
{
    const button_kind kind = m_radio ? button_kind::radio : button_kind::check_box;
    // Only the face is cached, by offered width; the nested control is measured on every call
    // because its size may change by itself.
    if (available != m_measured_width) {
        const int face_width = m_side_by_side ? side_box_width : std::clamp(available, 200, 500);
        m_face = measure_button(kind, m_text, m_icon, detail, face_width);
        m_measured_width = available;
    }
    if (m_side_by_side) {
        m_nested_size = nested ? nested->measure(context, available - side_box_width) : pix::sizei{};
        return {available, std::max(m_face.cy, m_nested_size.cy)};
    }
    // Stacked layout: the nested control is inset by 32 on both sides and sits 8 below the face.
    // Offered 600, the face is measured at 500 and the nested control at 536; a face 24 high over
    // a nested 40 gives 24 + 8 + 40 = 72.
    m_nested_size = nested ? nested->measure(context, available - 2 * nested_indent) : pix::sizei{};
    const int gap = nested ? 8 : 0;
    return {std::max(m_face.cx, m_nested_size.cx + 2 * nested_indent), m_face.cy + gap + m_nested_size.cy};
}

void Check::set_bounds(const pix::recti& r)
{
    m_bounds = r;
    if (m_side_by_side) {
        // The check keeps only the left 166 pixels as its own bounds and the nested control gets
        // the rest: 0 to 400 splits into 0 to 166 and 166 to 400.
        m_bounds.right = r.left + side_box_width;
        if (nested)
            nested->set_bounds({r.left + side_box_width, r.top, r.right, r.bottom});
        return;
    }
    if (nested) {
        // Uses the face height and nested size from the last measure, with the same gap of 8
        // counted there, so measure must come first.
        const int top = r.top + m_face.cy + 8;
        nested->set_bounds({r.left + nested_indent, top, r.right - nested_indent, top + m_nested_size.cy});
    }
}

void Check::position_windows(const measure_context& context, window_pos& batch)
{
    batch.move(m_window, {m_bounds.left, m_bounds.top, m_bounds.left + m_face.cx, m_bounds.top + m_face.cy},
               m_visible);
    if (nested)
        nested->position_windows(context, batch);
}

void Check::draw(draw_context& context, QPoint offset)
{
    // The button is a window of its own, so only the nested control's drawing is left to do here.
    if (nested && nested->visible())
        nested->draw(context, offset);
}

}  // namespace ui
