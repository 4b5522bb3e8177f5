// ui/sliders.cpp: the linear and squared sliders.
#include "ui/sliders.h"

#include "foundation/text_format.h"
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "render/theme_colors.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/slider_scale.h"
#include "ui/window_pos.h"

#include <QRegularExpressionValidator>
#include <QPainter>
#include <QSlider>

#include <algorithm>

namespace ui {

namespace sc = ui::slider_scale;

namespace {

// Keeps a trackbar, a number box and a caller-owned value in step for a linear and a squared
// slider. Typing stores the box's number and moves the trackbar with its signals blocked; moving
// the trackbar stores its value and rewrites the box, whose change signal then runs the typing
// path as well. Widgets are made in the constructors, but signals are connected in bind, once a
// shared_ptr owns the control.
constexpr int squared_range = 100;
constexpr int log_label_width = 70;

// A trackbar that frames itself in the accent colour while it has the
// focus, so the keyboard's place is visible in every dialog style.
class focus_framed_slider final : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the frame lies on top of the trackbar.
        QSlider::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(::ui::qcolor_from_colorref(::ui::theme_color(10)));
        // An outline one pixel wide reaches one pixel beyond the rectangle's width and height, so
        // both shrink by one to keep it inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QSlider* make_trackbar(control_host& host, int minimum, int maximum)
{
    auto* trackbar = new focus_framed_slider(Qt::Horizontal, &host);
    trackbar->setRange(minimum, maximum);
    trackbar->hide();
    return trackbar;
}

DialogEdit* make_number_box(control_host& host)
{
    auto* edit = new DialogEdit(&host, {});
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// Without the blocker, a move caused by typing would come back through valueChanged and rewrite
// the box under the user's cursor. QSlider clamps the position to its range, but the bound value
// stays as it was.
void set_position(QSlider* trackbar, int position)
{
    // A move made by the program is no move of the user's.
    const QSignalBlocker quiet(trackbar);
    trackbar->setValue(position);
}

}  // namespace

Slider::Slider(control_host& host, int& value, int minimum, int maximum)
    : m_value(value)
{
    m_edit = make_number_box(host);
    m_trackbar = make_trackbar(host, minimum, maximum);
    host.next_control_id();
    host.next_control_id();
    accept_digits_only(m_edit);
    set_position(m_trackbar, value);
    show_number();
}

QSlider* Slider::trackbar() const
{
    return m_trackbar;
}

QLineEdit* Slider::number_box() const
{
    return m_edit;
}

// Compares numbers, not text, so a typed "040" is not replaced by "40" while the value is 40.
void Slider::show_number()
{
    if (m_edit && sc::box_needs_text(m_edit->text_utf8(), m_value))
        m_edit->setText(QString::number(m_value));
}

void Slider::bind(control_host&)
{
    auto self = shared_from_this();
    if (!m_edit || !m_trackbar)
        return;
    // With a range ending at 500, typing "700" stores 700 and puts the thumb at 500; the blocked
    // signal keeps the clamped 500 from overwriting the value. A trackbar move that rewrites the
    // box also passes through here, so notify_changed then runs twice.
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [self](const QString& text) {
        self->m_value = sc::digits_value(text.toStdString());
        if (self->m_trackbar->value() != self->m_value)
            set_position(self->m_trackbar, self->m_value);
        self->notify_changed();
    });
    QObject::connect(m_trackbar, &QSlider::valueChanged, m_trackbar, [self](int position) {
        self->m_value = position;
        self->show_number();
        self->notify_changed();
    });
}

void Slider::enable(bool on)
{
    enable_window(m_trackbar, on);
    enable_window(m_edit, on);
}

void Slider::destroy_windows()
{
    delete m_trackbar.data();
    delete m_edit.data();
}

pix::sizei Slider::measure(const measure_context&, int available)
{
    // An offer of 700 gives 500 and one of 100 gives 200, wider than offered.
    return {std::clamp(available, 200, 500), input_line_height()};
}

void Slider::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    batch.move(m_trackbar, {b.left, b.top, b.right - 84, b.bottom}, m_visible);
    batch.move(m_edit, {b.right - 76, b.top, b.right, b.bottom}, m_visible);
}

log_slider::log_slider(control_host& host, std::string label, double& value, double minimum, double maximum)
    : m_label(std::move(label)), m_value(value), m_minimum(minimum), m_maximum(maximum)
{
    m_edit = make_number_box(host);
    m_trackbar = make_trackbar(host, -squared_range, squared_range);
    m_trackbar->setTickInterval(5);
    host.next_control_id();
    host.next_control_id();
    // A signed number with decimals can be typed.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9]*[.]?[0-9]*")), m_edit));
    refresh();
}

QSlider* log_slider::trackbar() const
{
    return m_trackbar;
}

QLineEdit* log_slider::number_box() const
{
    return m_edit;
}

// Leaves the box's text alone, so a half-typed "1.5" does not turn into "1.50" under the cursor.
void log_slider::read_box()
{
    if (!m_edit)
        return;
    m_value = str::parse_double(m_edit->text_utf8());
    show_position();
}

void log_slider::show_position()
{
    if (!m_trackbar)
        return;
    // A thumb whose position already gives exactly this value stays put. Otherwise the nearest
    // position is shown: with maximum 4, the value 1 goes to sqrt(0.25) * 100 = 50.
    if (sc::squared_value(m_trackbar->value(), m_minimum, m_maximum) == m_value)
        return;
    set_position(m_trackbar, sc::squared_position(m_value, m_maximum));
}

void log_slider::show_number()
{
    if (!m_edit)
        return;
    const std::string text = sc::two_decimals(m_value);
    if (m_edit->text_utf8() != text)
        m_edit->setText(QString::fromStdString(text));
}

// Sets tracking before the box is rewritten, so code reacting to that change already sees the
// right state. Once bound, a rewritten box is read back: with maximum 1, position 33 gives 0.1089,
// the box shows "0.11" and the value ends as 0.11.
void log_slider::on_scroll(bool dragging)
{
    tracking = dragging;
    m_value = sc::squared_value(m_trackbar->value(), m_minimum, m_maximum);
    show_number();
}

void log_slider::refresh()
{
    show_position();
    show_number();
}

void log_slider::bind(control_host&)
{
    auto self = shared_from_this();
    if (!m_edit || !m_trackbar)
        return;
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [self] { self->read_box(); });
    QObject::connect(m_trackbar, &QSlider::valueChanged, m_trackbar,
                     [self] { self->on_scroll(self->m_trackbar->isSliderDown()); });
    // Letting go of the thumb without a further move sends no valueChanged, so without this
    // connection tracking would stay true after a drag.
    QObject::connect(m_trackbar, &QSlider::sliderReleased, m_trackbar, [self] { self->on_scroll(false); });
}

void log_slider::enable(bool on)
{
    enable_window(m_trackbar, on);
    enable_window(m_edit, on);
}

void log_slider::destroy_windows()
{
    delete m_trackbar.data();
    delete m_edit.data();
}

pix::sizei log_slider::measure(const measure_context&, int available)
{
    return {available, input_line_height()};
}

void log_slider::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    // Without a label the trackbar takes over the label's column; draw uses the same width, so the
    // two must change together.
    const int left = b.left + (m_label.empty() ? 0 : log_label_width);
    batch.move(m_trackbar, {left, b.top, b.right - 66, b.bottom}, m_visible);
    batch.move(m_edit, {b.right - 62, b.top, b.right, b.bottom}, m_visible);
}

void log_slider::draw(draw_context& context, QPoint offset)
{
    if (m_label.empty())
        return;
    const pix::recti r = offset_rect(m_bounds, offset);
    context.draw_text(m_label, {r.left, r.top, r.left + log_label_width, r.bottom}, 0, align_right, theme_color(8));
}

}  // namespace ui
