// ui/text_entries.cpp: the text and number entry controls.
#include "ui/text_entries.h"

#include "foundation/words.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/number_text.h"
#include "ui/spell_edit.h"
#include "ui/window_pos.h"

#include <QTextCursor>

#include <algorithm>

namespace ui {

namespace {

constexpr int pair_box_width = 60;
// Measured from the left of the first box: it ends at 60 and the second starts at 100, which
// leaves 40 pixels for the "of".
constexpr int pair_second_offset = 100;

// On a bound edit a differing text fires textChanged, so what is set here also passes through the
// control's store.
void set_text(QLineEdit* edit, const std::string& text)
{
    if (edit)
        edit->setText(QString::fromStdString(text));
}

}  // namespace

labelled_edit::labelled_edit(control_host& host, std::string label, const std::string& text)
    : m_label(std::move(label)), m_edit(new DialogEdit(&host, text))
{
    host.next_control_id();
}

QLineEdit* labelled_edit::window() const
{
    return m_edit;
}

// The connection holds a shared reference to the control, which therefore lives at least as long
// as its widget. The control has only a QPointer back, so no ownership cycle arises. Call it once:
// a second call would store every change twice.
void labelled_edit::bind(control_host&)
{
    auto self = shared_from_this();
    if (m_edit)
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit,
                         [self](const QString& text) { self->store(text.toStdString()); });
}

void labelled_edit::enable(bool on)
{
    enable_window(m_edit, on);
}

void labelled_edit::destroy_windows()
{
    // This also ends the connection made by bind and drops its reference to the control, so the
    // caller needs a reference of its own during the call.
    delete m_edit.data();
}

pix::sizei labelled_edit::measure(const measure_context&, int available)
{
    // The result can exceed the offer: 150 gives 200, 320 stays 320, and 900 gives 500.
    return {std::clamp(available, 200, 500), input_line_height()};
}

void labelled_edit::position_windows(const measure_context&, window_pos& batch)
{
    batch.move(m_edit, {input_left(m_bounds, m_label), m_bounds.top, m_bounds.right, m_bounds.bottom}, m_visible);
}

void labelled_edit::draw(draw_context& context, QPoint offset)
{
    draw_label(context, m_bounds, offset, m_label);
}

Edit::Edit(control_host& host, std::string label, std::string& value)
    : labelled_edit(host, std::move(label), value), m_value(value)
{
}

void Edit::refresh()
{
    set_text(m_edit, m_value);
}

// The value is written before the notification, so listeners that read it see the new text.
void Edit::store(const std::string& text)
{
    m_value = text;
    notify_changed();
}

Password::Password(control_host& host, std::string label, std::string& value) : Edit(host, std::move(label), value)
{
    if (!m_edit)
        return;
    // In this echo mode QLineEdit also refuses to copy or cut its text.
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
}

void Password::destroy_windows()
{
    // clear() would fire textChanged and store an empty string in the bound value, hence the
    // blocker. Its scope ends before the widget is deleted, because its destructor still touches
    // the widget.
    if (m_edit) {
        const QSignalBlocker quiet(m_edit.data());  // the bound text keeps what was typed
        m_edit->clear();
    }
    Edit::destroy_windows();
}

NumEdit::NumEdit(control_host& host, std::string label, int& value)
    : labelled_edit(host, std::move(label), std::to_string(value)), m_value(value)
{
    accept_digits_only(m_edit);
}

void NumEdit::refresh()
{
    set_text(m_edit, std::to_string(m_value));
}

void NumEdit::store(const std::string& text)
{
    m_value = leading_int(text);
}

NumPairEdit::NumPairEdit(control_host& host, std::string label, std::span<int, 2> values)
    : m_values(values), m_label(std::move(label)), m_first(new DialogEdit(&host, std::to_string(values[0]))),
      m_second(new DialogEdit(&host, std::to_string(values[1])))
{
    host.next_control_id();
    host.next_control_id();
    accept_digits_only(m_first);
    accept_digits_only(m_second);
}

QLineEdit* NumPairEdit::first() const
{
    return m_first;
}

QLineEdit* NumPairEdit::second() const
{
    return m_second;
}

void NumPairEdit::bind(control_host&)
{
    // The inner handler copies `self` and `index`, since it runs long after store_into and its
    // parameters are gone.
    auto self = shared_from_this();
    const auto store_into = [&](DialogEdit* edit, int index) {
        if (edit)
            QObject::connect(edit, &QLineEdit::textChanged, edit, [self, index](const QString& text) {
                self->m_values[index] = leading_int(text.toStdString());
            });
    };
    store_into(m_first, 0);
    store_into(m_second, 1);
}

void NumPairEdit::enable(bool on)
{
    enable_window(m_first, on);
    enable_window(m_second, on);
}

// Setting the first box stores back into m_values[0] only, so m_values[1] is still the caller's
// value when the second box is set.
void NumPairEdit::refresh()
{
    set_text(m_first, std::to_string(m_values[0]));
    set_text(m_second, std::to_string(m_values[1]));
}

void NumPairEdit::destroy_windows()
{
    delete m_first.data();
    delete m_second.data();
}

pix::sizei NumPairEdit::measure(const measure_context&, int available)
{
    return {std::clamp(available, 200, 500), input_line_height()};
}

void NumPairEdit::position_windows(const measure_context&, window_pos& batch)
{
    // With bounds starting at 10 and a label column of 100, a is 110: the number takes 110 to 170
    // and the total 210 to 270.
    const int a = input_left(m_bounds, m_label);
    batch.move(m_first, {a, m_bounds.top, a + pair_box_width, m_bounds.bottom}, m_visible);
    batch.move(m_second, {a + pair_second_offset, m_bounds.top, a + pair_second_offset + pair_box_width, m_bounds.bottom},
               m_visible);
}

void NumPairEdit::draw(draw_context& context, QPoint offset)
{
    // The place of the "of" below assumes the label column, so a control without a label draws
    // nothing.
    if (m_label.empty())
        return;
    draw_label(context, m_bounds, offset, m_label);
    // Relative to the bounds the boxes take 100 to 160 and 200 to 260, so 168 to 192 sits in the
    // gap with 8 pixels free on either side.
    const pix::recti r = offset_rect(m_bounds, offset);
    context.draw_text("of", {r.left + 168, r.top, r.left + 192, r.bottom}, 0, align_left, theme_color(8));
}

MultiLineEdit::MultiLineEdit(control_host& host, te::spell_checker& spelling, std::string& value, int height,
                             bool want_return)
    : m_value(value), m_edit(new ui::spell_edit(spelling, &host)), m_height(height)
{
    host.next_control_id();
    host.next_control_id();
    m_edit->setObjectName(QStringLiteral("TSVR_SPELLEDIT"));
    m_edit->setFont(get_font(0));
    m_edit->set_want_return(want_return);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs before bind, so the starting text is neither written back nor announced. The edit's own
    // connection to its document already spell-checks it.
    m_edit->setPlainText(QString::fromStdString(value));
    m_edit->hide();
}

ui::spell_edit* MultiLineEdit::window() const
{
    return m_edit;
}

void MultiLineEdit::bind(control_host&)
{
    auto self = shared_from_this();
    // Each change copies the whole text into the value, with line breaks as '\n', and only then
    // notifies.
    if (m_edit)
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, m_edit,
                         [self] {
                             self->m_value = self->m_edit->toPlainText().toStdString();
                             self->notify_changed();
                         });
}

void MultiLineEdit::enable(bool on)
{
    enable_window(m_edit, on);
}

void MultiLineEdit::refresh()
{
    if (m_edit)
        m_edit->setPlainText(QString::fromStdString(m_value));
}

void MultiLineEdit::destroy_windows()
{
    delete m_edit.data();
}

pix::sizei MultiLineEdit::measure(const measure_context&, int available)
{
    return {std::clamp(available, 200, 500), m_height};
}

void MultiLineEdit::position_windows(const measure_context&, window_pos& batch)
{
    // The height is the one given at construction, even when the bounds are taller.
    batch.move(m_edit, {m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.top + m_height}, m_visible);
}

void MultiLineEdit::insert_word(const std::string& word)
{
    if (!m_edit)
        return;
    const QString quoted = QString::fromStdString(str::quote_if_needed(word));
    // textCursor() returns a copy: inserting through it edits the document, but the visible caret
    // follows only after setTextCursor.
    QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection()) {
        cursor.insertText(quoted);
        m_edit->setTextCursor(cursor);
        return;
    }
    cursor.movePosition(QTextCursor::End);
    // Adding "dog" to "cat" gives "cat dog", and to an empty field "dog". The blank is an
    // insertion of its own, so a bound value is updated twice.
    if (!m_edit->document()->isEmpty())
        cursor.insertText(QStringLiteral(" "));
    cursor.insertText(quoted);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

}  // namespace ui
