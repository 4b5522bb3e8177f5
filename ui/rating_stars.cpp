// ui/rating_stars.cpp: the star row of the rating control.
#include "ui/rating_stars.h"

#include "render/colors.h"
#include "render/icon_numbers.h"
#include "render/image_lists.h"
#include "render/theme_colors.h"
#include "ui/rating_scale.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

// The icon blended half with black, as empty stars show.
QImage dimmed(QImage icon)
{
    QPainter painter(&icon);
    // SourceAtop keeps the icon's own alpha, so transparent pixels stay clear and only the drawn
    // shape darkens.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(icon.rect(), QColor(0, 0, 0, 128));
    return icon;
}

}  // namespace

rating_stars::rating_stars(QLineEdit* number_box, QWidget* parent)
    : QWidget(parent), m_number_box(number_box)
{
    // Without tracking, Qt reports moves only while a button is held, and hovering would not fill
    // the stars.
    setMouseTracking(true);
}

void rating_stars::set_rating(int rating)
{
    if (rating == m_rating)
        return;
    m_rating = rating;
    update();
}

int rating_stars::filled() const
{
    // Passing -1 makes filled_stars fall back to the rating.
    return rating_scale::filled_stars(m_rating, m_hover ? m_hover_rating : -1);
}

void rating_stars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ::ui::qcolor_from_colorref(::ui::theme_color(11)));
    const ::ui::image_list& icons = ::ui::small_icons();
    const QImage filled_star = icons.icon(te::icon::star);
    const QImage empty_star = dimmed(icons.icon(te::icon::star_outline));
    const int stars = filled();
    const int y = (height() - 16) / 2;
    for (int i = 0; i < rating_scale::max_rating; ++i)
        painter.drawImage(1 + i * rating_scale::star_pitch, y, i < stars ? filled_star : empty_star);
}

void rating_stars::mouseMoveEvent(QMouseEvent* event)
{
    const int star = rating_scale::star_at(static_cast<int>(event->position().x()));
    // Repaints only when the pointer reaches another star, not on every pixel.
    if (m_hover && star == m_hover_rating)
        return;
    m_hover = true;
    m_hover_rating = star;
    update();
}

void rating_stars::leaveEvent(QEvent*)
{
    if (!m_hover)
        return;
    m_hover = false;
    m_hover_rating = -1;
    update();
}

void rating_stars::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // This number is not clamped: a release at x = 100 gives 100 / 18 + 1 = 6. It is set before
    // setText because the handler bound to the box stores 5 and calls set_rating(5) during that
    // call; set afterwards, 6 would overwrite it. If the box already held that text, no signal
    // comes and the clamp in filled_stars still limits the row to five.
    m_rating = rating_scale::star_at(static_cast<int>(event->position().x()));
    m_number_box->setText(QString::fromStdString(rating_scale::box_text(m_rating)));
    update();
}

}  // namespace ui
