// render/paint_helpers.cpp: icons, gradients, rounded rectangles.
#include "render/paint_helpers.h"

#include "media/surface.h"
#include "render/colors.h"
#include "render/image_lists.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <QLineEdit>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <map>
#include <tuple>

namespace ui {

// Paints the shared parts of widgets: text, icons, gradients, rounded frames and pixel surfaces.
// Rounded frames are rendered once per colour triple into a small picture, kept in a static map
// and stretched as a nine-patch, so later frames of that triple cost only image draws. Surfaces
// are wrapped as images rather than copied. Clipped drawing restores the painter's state, whereas
// the high-quality setting stays on the painter after the call.
draw_context::draw_context(QPaintDevice& device) : m_painter(&device)
{
    m_painter.setFont(get_font(0));
    m_painter.setBackgroundMode(Qt::TransparentMode);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void draw_context::draw_text(std::string_view text, const pix::recti& r, int kind, int alignment, colorref colour)
{
    if (text.empty())
        return;
    ui::draw_text(m_painter, text, r, kind, alignment, colour);
}

void draw_icon(QPainter& painter, int index, int x, int y, bool small, bool dimmed, bool silhouette)
{
    // QImage shares its pixels until written to, so the changes below detach this copy and leave
    // the icon list's picture as it was.
    QImage icon = (small ? small_icons() : large_icons()).icon(index);
    if (icon.isNull())
        return;
    if (silhouette) {
        // White with the icon's own alpha (premultiplied: all four bytes = alpha).
        for (int row = 0; row < icon.height(); ++row) {
            auto* p = reinterpret_cast<QRgb*>(icon.scanLine(row));
            for (int col = 0; col < icon.width(); ++col) {
                const int a = qAlpha(p[col]);
                // An alpha of 128 gives 128 in all four bytes, which is half-transparent white
                // when premultiplied.
                p[col] = qRgba(a, a, a, a);
            }
        }
    }
    // Dimming comes after the silhouette, so both flags together give a grey shape. SourceAtop
    // keeps the icon's alpha, so transparent pixels stay transparent; an opaque channel of 200
    // drops to about 100.
    if (dimmed) {
        QPainter dim(&icon);
        dim.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        dim.fillRect(icon.rect(), QColor(0, 0, 0, 128));
    }
    painter.drawImage(x, y, icon);
}

void gradient_fill_vertical(QPainter& painter, const pix::recti& r, colorref top, colorref bottom)
{
    QLinearGradient gradient(0, r.top, 0, r.bottom);
    gradient.setColorAt(0, qcolor_from_colorref(top));
    gradient.setColorAt(1, qcolor_from_colorref(bottom));
    painter.fillRect(QRect(r.left, r.top, r.width(), r.height()), gradient);
}

QImage make_round_rect_bitmap(colorref fill, colorref outline, colorref background)
{
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qcolor_from_colorref(background));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // With radius 6 the curves lie between 1 and 7 and between 24 and 30, inside the 8-pixel
    // corners that draw_round_rect cuts, so stretching the edges never distorts them.
    path.addRoundedRect(QRectF(1, 1, 29, 29), 6, 6);
    p.fillPath(path, qcolor_from_colorref(fill));
    QPen pen(qcolor_from_colorref(outline));
    pen.setWidthF(2.6);
    p.strokePath(path, pen);
    return picture;
}

void blit_nine_patch(QPainter& painter, const pix::recti& d, int corner, const QImage& source, bool fill_centre)
{
    // For a 32-pixel source and corner 8, mid is 16; a 100 x 40 destination then has a centre of
    // 84 x 24.
    const int c = corner, s = source.width(), w = d.width(), h = d.height();
    const int mid = s - 2 * c;
    // Each entry pairs a destination with its source rectangle, row by row from the top left,
    // which makes index 4 the centre.
    const QRect parts[9][2] = {
        {{d.left, d.top, c, c}, {0, 0, c, c}},
        {{d.left + c, d.top, w - 2 * c, c}, {c, 0, mid, c}},
        {{d.right - c, d.top, c, c}, {s - c, 0, c, c}},
        {{d.left, d.top + c, c, h - 2 * c}, {0, c, c, mid}},
        {{d.left + c, d.top + c, w - 2 * c, h - 2 * c}, {c, c, mid, mid}},
        {{d.right - c, d.top + c, c, h - 2 * c}, {s - c, c, c, mid}},
        {{d.left, d.bottom - c, c, c}, {0, s - c, c, c}},
        {{d.left + c, d.bottom - c, w - 2 * c, c}, {c, s - c, mid, c}},
        {{d.right - c, d.bottom - c, c, c}, {s - c, s - c, c, c}},
    };
    for (int i = 0; i < 9; ++i) {
        if (i == 4 && !fill_centre)
            continue;
        // A destination no wider or higher than two corners leaves its middle parts at zero or
        // negative size, and they are skipped: width 12 with corner 8 gives -4. The corners are
        // still drawn, unscaled, and then overlap.
        if (parts[i][0].width() > 0 && parts[i][0].height() > 0)
            painter.drawImage(parts[i][0], source, parts[i][1]);
    }
}

void draw_round_rect(QPainter& painter, const pix::recti& r, colorref fill, colorref outline, colorref background)
{
    // Keyed by the whole triple: a folded key would let two triples share
    // (and show) one picture.
    static std::map<std::tuple<colorref, colorref, colorref>, QImage> cache;
    const auto key = std::make_tuple(fill, outline, background);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, make_round_rect_bitmap(fill, outline, background)).first;
    // Without the centre, the fill colour shows only in the 8-pixel band inside the outline.
    blit_nine_patch(painter, r, 8, it->second, /*fill_centre=*/false);
}

void draw_surface(QPainter& painter, const pix::surface& picture, const pix::recti& destination, const pix::recti& source)
{
    if (!picture.is_valid())
        return;
    // The image only refers to the surface's pixels, so the surface must stay alive until
    // drawImage returns. RGB32 makes Qt ignore the fourth byte of surfaces without alpha.
    const QImage image(picture.row(0), picture.width, picture.height, picture.stride,
                       picture.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    painter.drawImage(QRect(destination.left, destination.top, destination.width(), destination.height()), image,
                      QRect(source.left, source.top, source.width(), source.height()));
}

void draw_surface_clipped(QPainter& painter, const pix::surface& picture, const pix::recti& destination,
                          const pix::recti& clip)
{
    painter.save();
    // Intersecting keeps any clip already set by the caller in force, so drawing cannot spread
    // beyond it.
    painter.setClipRect(QRect(clip.left, clip.top, clip.width(), clip.height()), Qt::IntersectClip);
    draw_surface(painter, picture, destination, {0, 0, picture.width, picture.height});
    painter.restore();
}

void set_high_quality(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool is_edit_window(const QWidget* window)
{
    if (!window)
        return false;
    static const char* const names[] = {"TSVR_EDIT", "TSVR_SPELLEDIT", "TSVR_CEDIT", "TSVR_COMBO"};
    for (const char* name : names)
        if (window->objectName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    // qobject_cast also accepts subclasses, so derived editors count whatever their object name.
    return qobject_cast<const QLineEdit*>(window) || qobject_cast<const QTextEdit*>(window) ||
           qobject_cast<const QPlainTextEdit*>(window);
}

// Remembering the earlier state lets locks nest: an inner lock finds updates off and leaves them
// off, and the outer one turns them back on. The widget must outlive the lock, which holds a plain
// pointer; null is accepted and does nothing.
lock_window_update::lock_window_update(QWidget* window)
    : m_window(window), m_was_enabled(window && window->updatesEnabled())
{
    if (m_window)
        m_window->setUpdatesEnabled(false);
}

lock_window_update::~lock_window_update()
{
    if (m_window)
        m_window->setUpdatesEnabled(m_was_enabled);
}

// The OR sets the top byte, turning 0x00123456 into 0xFF123456; the fallback colour is returned
// with its top byte untouched.
colorref pick_state_color(bool hovered, bool pressed, colorref colour)
{
    if (pressed)
        return theme_color(10) | 0xFF000000;
    if (hovered)
        return theme_color(9) | 0xFF000000;
    return colour;
}

}  // namespace ui
