// render/bubble_window.h: the balloon tip: a dark rounded balloon with a
// soft shadow and a pointer toward the thing it explains, rendered once per
// show into a picture and faded in and out as a frameless top-level window
// (20 ms steps, render/balloon_layout.h). A click never activates it. The
// top-level window is shaped to the balloon's more opaque half, so that a
// display without a compositor shows no box around it.
// Under Wayland, where a client cannot place its own pop-ups, the balloon
// is a child overlay of its owner window instead, placed at the same
// screen position mapped into the owner.
// User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/balloon_layout.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>

namespace render {

class bubble_window final : public QWidget {
public:
    // Draws the tip's content in content coordinates (0, 0 at its top-left).
    using content_painter = std::function<void(QPainter&)>;

    // `monitor` gives the screen rectangle of the main window's monitor;
    // `divisor` is the run's fade divisor (fade_divisor); `animate` is the
    // run's animation switch (app_context::animate) and must outlive the
    // balloon.
    bubble_window(int divisor, std::function<pix::recti()> monitor, const std::atomic<bool>& animate,
                  QWidget* owner = nullptr);

    // Renders a balloon around `content` of `size`, places it for `anchor`
    // (screen coordinates; `offset` and `side` as place_balloon takes them)
    // and fades it in from its current opacity (at once with animations off).
    void show_tip(pix::sizei size, const content_painter& content, int offset, bool side, const pix::recti& anchor);

    // Fades the balloon out (at once with animations off); nothing when it
    // is already fading out or hidden.
    void hide_tip();

    const balloon_fade& fade() const { return m_fade; }
    const QImage& picture() const { return m_picture; }
    const balloon_placement& placement() const { return m_placement; }

    // One fade step, as the timer runs it.
    void fade_step();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_opacity();
    // Moves the widget to the screen rectangle `r` (mapped into the owner
    // when the balloon is an overlay).
    void place_at(const pix::recti& r);

    bool m_overlay = false;
    std::function<pix::recti()> m_monitor;
    const std::atomic<bool>& m_animate;
    balloon_fade m_fade;
    QTimer m_timer;
    QImage m_picture;
    balloon_placement m_placement;
};

// Draws the balloon body for a window rectangle `r` and tip (both screen
// coordinates) into `painter`, which covers r's size: shadow, then the body
// with the pointer on the side that faces the tip.
void draw_balloon(QPainter& painter, const pix::recti& r, int tip_x, int tip_y);

}  // namespace render
