// ui/rating_bar.cpp: the star rating control.
#include "ui/rating_bar.h"

#include "render/resource_cache.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/rating_scale.h"
#include "ui/rating_stars.h"
#include "ui/window_pos.h"

namespace ui {

namespace {

constexpr int box_width = 50;
constexpr int stars_offset = 58;

}  // namespace

rating_bar::rating_bar(control_host& host, std::string label, int& value)
    : m_edit(new DialogEdit(&host, std::to_string(value))), m_label(std::move(label)), m_value(value)
{
    host.next_control_id();
    host.next_control_id();
    m_stars = new ui::rating_stars(m_edit, &host);
    m_stars->hide();
    m_edit->setAlignment(Qt::AlignCenter);
    accept_digits_only(m_edit);
    m_stars->set_rating(value);
}

QLineEdit* rating_bar::number_box() const
{
    return m_edit;
}

ui::rating_stars* rating_bar::stars() const
{
    return m_stars;
}

void rating_bar::show_value()
{
    if (m_stars)
        m_stars->set_rating(m_value);
}

void rating_bar::bind(control_host&)
{
    // The connection holds this reference, so the control lives at least until the edit is deleted
    // and its connections go with it.
    auto self = shared_from_this();
    if (!m_edit)
        return;
    // textChanged also fires for setText, so star clicks and refresh pass through here as well. A
    // text of "9" stores 5 and fills five stars, while the box keeps its "9".
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [self](const QString& text) {
        self->m_value = ui::rating_scale::stored_rating(text.toStdString());
        self->show_value();
    });
}

void rating_bar::enable(bool on)
{
    enable_window(m_edit, on);
    enable_window(m_stars, on);
}

void rating_bar::refresh()
{
    if (m_edit)
        m_edit->setText(QString::number(m_value));
    // setText emits nothing when the text is unchanged, so the stars are brought up to date here
    // too.
    show_value();
}

void rating_bar::destroy_windows()
{
    delete m_stars.data();
    // The edit goes last: its deletion drops the reference taken in bind, which may be the last
    // one, so no member may be used afterwards. Both pointers become null by themselves, which
    // makes a second call harmless.
    delete m_edit.data();
}

pix::sizei rating_bar::measure(const measure_context&, int available)
{
    return {available, input_line_height()};
}

void rating_bar::position_windows(const measure_context&, window_pos& batch)
{
    const int a = input_left(m_bounds, m_label);
    batch.move(m_edit, {a, m_bounds.top, a + box_width, m_bounds.bottom}, m_visible);
    // With a = 100 the box spans 100 to 150 and the stars start at 158, an 8 pixel gap.
    batch.move(m_stars, {a + stars_offset, m_bounds.top, m_bounds.right, m_bounds.bottom}, m_visible);
}

void rating_bar::draw(draw_context& context, QPoint offset)
{
    draw_label(context, m_bounds, offset, m_label);
}

}  // namespace ui
