// render/bubble_window.cpp: rendering, placing and fading the balloon.
#include "render/bubble_window.h"

#include "render/canvas.h"
#include "render/colors.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace render {
namespace {

// Renders the balloon into a picture once per show and then changes only its opacity. show_tip
// places, paints, masks and shows the widget, hide_tip merely aims the fade at zero, and both
// start the timer when there is a way left to go. Each tick runs fade_step, which applies the new
// opacity until the fade has settled. The overlay flag, fixed at construction, decides whether
// positions are mapped into the parent and whether paintEvent or the window system applies the
// opacity.
constexpr std::uint32_t balloon_body = 0x333333;  // theme colour 13
constexpr int fade_interval_ms = 20;

// The 32 x 32 soft shadow source: dark in the middle, faint at the rim.
QImage shadow_source()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QRadialGradient gradient(QPointF(16, 16), 16);
    gradient.setColorAt(0, QColor(0, 0, 0, 0xBB));
    gradient.setColorAt(1, QColor(0, 0, 0, 0x08));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QRectF(0, 0, 32, 32));
    return image;
}

// The shadow source stretched into `d` as a nine-patch with 10-pixel corners.
void draw_shadow_nine_patch(QPainter& p, const QRect& d, const QImage& s)
{
    // Two corners and the middle must add up to the side of shadow_source's image: 10 + 12 + 10 =
    // 32.
    const int c = 10, m = 12;  // corner, middle strip of the source
    const int w = d.width(), h = d.height();
    const QRect src[9] = {{0, 0, c, c},  {c, 0, m, c},  {c + m, 0, c, c}, {0, c, c, m},     {c, c, m, m},
                          {c + m, c, c, m}, {0, c + m, c, c}, {c, c + m, m, c}, {c + m, c + m, c, c}};
    const int xs[3] = {d.left(), d.left() + c, d.left() + w - c};
    const int ys[3] = {d.top(), d.top() + c, d.top() + h - c};
    const int ws[3] = {c, w - 2 * c, c};
    const int hs[3] = {c, h - 2 * c, c};
    // A destination 20 pixels wide has no middle strip (20 - 2 * 10 = 0) and a narrower one a
    // negative width, so such strips are skipped.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (ws[col] > 0 && hs[row] > 0)
                p.drawImage(QRect(xs[col], ys[row], ws[col], hs[row]), s, src[row * 3 + col]);
}

}  // namespace

void draw_balloon(QPainter& painter, const pix::recti& r, int tip_x, int tip_y)
{
    const int w = r.width(), h = r.height();
    // Built on the first call and shared by later ones, so the gradient is painted only once.
    static const QImage shadow = shadow_source();
    draw_shadow_nine_patch(painter, QRect(6, 6, w - 12, h - 12), shadow);

    // The tip is in screen coordinates while the painter starts at the window's corner, hence the
    // subtraction. On an edge of 80 or more the clamp leaves at least 40 to each end, enough for
    // the pointer's base of 16 to either side.
    const int px = pointer_position(tip_x - r.left, w);
    const int py = pointer_position(tip_y - r.top, h);
    QPainterPath path;
    // The outline runs clockwise from the top-left corner, and each 4 x 4 arc rounds a corner with
    // radius 2. The pointer's points have to follow the same direction, or the outline would cross
    // itself.
    path.arcMoveTo(QRectF(16, 16, 4, 4), 180);
    path.arcTo(QRectF(16, 16, 4, 4), 180, -90);
    if (tip_y <= r.top) {
        path.lineTo(px - 16, 16), path.lineTo(px, 0), path.lineTo(px + 16, 16);
    }
    path.arcTo(QRectF(w - 20, 16, 4, 4), 90, -90);
    if (tip_x >= r.right) {
        path.lineTo(w - 16, py - 16), path.lineTo(w, py), path.lineTo(w - 16, py + 16);
    }
    path.arcTo(QRectF(w - 20, h - 20, 4, 4), 0, -90);
    // The tip's place relative to the window picks the edge: above an anchor whose top is 500 the
    // window ends at 500 and the tip is at 505, so the pointer goes on the bottom. A window
    // shifted over its tip meets none of the four tests and gets no pointer.
    if (tip_y >= r.bottom) {
        path.lineTo(px + 16, h - 16), path.lineTo(px, h), path.lineTo(px - 16, h - 16);
    }
    path.arcTo(QRectF(16, h - 20, 4, 4), 270, -90);
    if (tip_x <= r.left) {
        path.lineTo(16, py + 16), path.lineTo(0, py), path.lineTo(16, py - 16);
    }
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::qcolor_from_colorref(balloon_body));
    painter.drawPath(path);
}

namespace {

// Wayland lets no client place a top-level pop-up: the balloon then lives
// inside its owner.
bool needs_overlay(const QWidget* owner)
{
    // Without an owner there is nothing to live inside, so the balloon stays a top-level window
    // even there. The prefix test also accepts names such as wayland-egl.
    return owner && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// needs_overlay is asked twice because the base class is built before m_overlay has a value.
bubble_window::bubble_window(int divisor, std::function<pix::recti()> monitor, const std::atomic<bool>& animate,
                             QWidget* owner)
    : QWidget(owner, needs_overlay(owner) ? Qt::Widget
                                          : Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_overlay(needs_overlay(owner)),
      m_monitor(std::move(monitor)),
      m_animate(animate),
      m_fade(divisor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the balloon must not take the keyboard focus, and mouse events must pass through to
    // what it covers, which matters most for an overlay lying on its owner.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(fade_interval_ms);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { fade_step(); });
}

void bubble_window::show_tip(pix::sizei size, const content_painter& content, int offset, bool side, const pix::recti& anchor)
{
    // The monitor is asked for on every show, so a main window that has moved to another screen is
    // followed.
    m_placement = place_balloon(size, offset, side, anchor, m_monitor());
    const pix::recti& r = m_placement.window;
    // Painted at the screen's device pixels, so that a doubled screen shows
    // it sharp rather than scaled up.
    const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
    // Rounded up so that a fractional ratio does not cut the last pixel: 301 wide at 1.25 is
    // 376.25, which gives 377.
    m_picture = QImage(static_cast<int>(std::ceil(r.width() * ratio)), static_cast<int>(std::ceil(r.height() * ratio)),
                       QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is used. As the picture knows its
        // ratio, drawing here is in logical pixels and needs no scaling.
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_balloon(painter, r, m_placement.tip_x, m_placement.tip_y);
        painter.translate(balloon_extra_width / 2, balloon_extra_height / 2);
        content(painter);
    }
    // Shaped to the balloon, so that a display without a compositor (which
    // cannot blend a window with the screen) shows no box around it. The
    // mask is in logical pixels: the balloon's outline drawn once more at 1x.
    if (!m_overlay) {
        QImage outline(r.width(), r.height(), QImage::Format_ARGB32_Premultiplied);
        outline.fill(Qt::transparent);
        {
            QPainter painter(&outline);
            painter.setRenderHint(QPainter::Antialiasing);
            draw_balloon(painter, r, m_placement.tip_x, m_placement.tip_y);
        }
        setMask(QBitmap::fromImage(outline.createAlphaMask(Qt::ThresholdAlphaDither)));
    }
    place_at(r);
    // The new target must be set before apply_opacity, which hides the widget when both current
    // and target are 0. Applying the opacity before show() keeps the window from appearing at an
    // old one.
    m_fade.aim(255, m_animate.load());
    apply_opacity();
    show();
    update();
    // With animations off the fade is already settled and no timer is needed. A timer still
    // running from a fade-out simply carries on toward the new target.
    if (!m_fade.is_settled() && !m_timer.isActive())
        m_timer.start();
}

void bubble_window::hide_tip()
{
    if (m_fade.target() == 0)
        return;
    m_fade.aim(0, m_animate.load());
    apply_opacity();
    if (!m_fade.is_settled() && !m_timer.isActive())
        m_timer.start();
}

void bubble_window::fade_step()
{
    // The step that reaches the target still returns true, so its opacity is applied; the tick
    // after it stops the timer.
    if (!m_fade.step()) {
        m_timer.stop();
        return;
    }
    apply_opacity();
}

void bubble_window::place_at(const pix::recti& r)
{
    QPoint top_left(r.left, r.top);
    // m_overlay is set only when there is an owner, so the parent can be used here without a null
    // test. raise() puts the balloon above its sibling widgets.
    if (m_overlay) {
        top_left = parentWidget()->mapFromGlobal(top_left);
        raise();
    }
    setGeometry(top_left.x(), top_left.y(), r.width(), r.height());
}

void bubble_window::apply_opacity()
{
    if (m_overlay)
        update();  // the overlay paints its own opacity
    else
        setWindowOpacity(m_fade.current() / 255.0);
    // The target is tested too, because a fade-in also starts at 0 and must stay visible.
    if (m_fade.current() == 0 && m_fade.target() == 0)
        hide();
}

void bubble_window::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_overlay) {
        painter.setOpacity(m_fade.current() / 255.0);
    } else {
        // The top-level window replaces its pixels, alpha included, so the soft shadow does not
        // build up over earlier paints. An overlay has to blend with the owner beneath it instead.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    painter.drawImage(0, 0, m_picture);
}

}  // namespace render
