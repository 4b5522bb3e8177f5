// render/paint_helpers.h: the QPainter routines that the program's own
// painted widgets rest on (dialog hosts, lists, balloon, logo, buttons):
// a paint context with the program's font and spacing, icons from the icon
// lists (dimmed or as white silhouettes), vertical gradients, rounded
// rectangles rendered once per colour triple and stretched as nine-patches,
// and the hover/press colour rule. Qt's backing store double-buffers every
// widget paint. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/theme_colors.h"

#include <QImage>
#include <QPainter>

#include <string_view>

class QWidget;

namespace pix {
struct surface;
}

namespace ui {

// A paint on one device: a painter with the font of kind 0 and no
// background fill, and the spacing rules of the painted controls.
class draw_context {
public:
    static constexpr int text_inset = 12;  // subtracted from the wrap width of texts
    static constexpr int gap = 6;          // between an icon or a text and the next part

    explicit draw_context(QPaintDevice& device);

    QPainter& painter() { return m_painter; }

    // ui::draw_text on this context; nothing for an empty text.
    void draw_text(std::string_view text, const pix::recti& r, int kind, int alignment, colorref colour);

private:
    QPainter m_painter;
};

// Icon `index` of the 16-pixel (small) or 32-pixel list at (x, y): as it is,
// blended half with black when `dimmed`, or as a white silhouette of its
// shape (soft edges kept) when `silhouette`.
void draw_icon(QPainter& painter, int index, int x, int y, bool small, bool dimmed, bool silhouette);

// `r` as a Qt rectangle.
inline QRect to_qrect(const pix::recti& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// `r` filled with a vertical gradient from `top` to `bottom`.
void gradient_fill_vertical(QPainter& painter, const pix::recti& r, colorref top, colorref bottom);

// A 32 x 32 picture of a rounded square (from 1 to 30, corner radius 6) in
// `fill`, outlined by a 2.6-pixel pen of `outline`, on opaque `background`.
QImage make_round_rect_bitmap(colorref fill, colorref outline, colorref background);

// `source` (S x S) stretched into `d` keeping its `corner` x `corner`
// corners unstretched; the edges stretch their strips; the centre is drawn
// only with `fill_centre`.
void blit_nine_patch(QPainter& painter, const pix::recti& d, int corner, const QImage& source, bool fill_centre);

// The rounded frame of `r` (corner 8) from the cached picture of the colour
// triple; the caller fills the inside.
void draw_round_rect(QPainter& painter, const pix::recti& r, colorref fill, colorref outline, colorref background);

// The part `source` (picture pixels) of `picture` drawn, scaled, into
// `destination`. Nothing for an invalid surface.
void draw_surface(QPainter& painter, const pix::surface& picture, const pix::recti& destination, const pix::recti& source);

// The whole of `picture` drawn (scaled) into `destination`, clipped to
// `clip`; the painter's own clipping is restored afterwards. Nothing for an
// invalid surface.
void draw_surface_clipped(QPainter& painter, const pix::surface& picture, const pix::recti& destination,
                          const pix::recti& clip);

// The smoothest painting: antialiased shapes and text, smooth scaling.
void set_high_quality(QPainter& painter);

// True for the program's text entry widgets (object names "TSVR_EDIT",
// "TSVR_SPELLEDIT", "TSVR_CEDIT", "TSVR_COMBO") and Qt's line and text edits.
bool is_edit_window(const QWidget* window);

// Stops a widget from repainting while it lives (while it fills itself or
// switches its children), then lets it repaint.
class lock_window_update {
public:
    explicit lock_window_update(QWidget* window);
    ~lock_window_update();
    lock_window_update(const lock_window_update&) = delete;
    lock_window_update& operator=(const lock_window_update&) = delete;

private:
    QWidget* m_window;
    bool m_was_enabled;
};

// Theme colour 10 (opaque) when pressed, else theme colour 9 (opaque) when
// hovered, else `colour`.
colorref pick_state_color(bool hovered, bool pressed, colorref colour);

}  // namespace ui
