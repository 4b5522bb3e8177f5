// render/logo_window.h: the small animated logo of the main window: a
// plasma behind the program's 16-pixel icon, colourful while work runs or
// the pointer is over it, fading to a calm grey-blue when idle (one palette
// step a 41 ms tick, 40 steps for a full change). The plasma moves on
// every tick while the logo can be seen, calm or busy; the timer stops
// while the logo or its window is hidden or minimised, and starts again
// when they show. With its motion switch off (the main window turns it off
// where the desktop asks for reduced motion) the plasma stands still, the
// mood changes at once and, calm, no timer runs until wake(). Its picture keeps
// the size of the first paint. User-interface thread only.
#pragma once

#include "render/logo_plasma.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>

namespace render {

class logo_window final : public QWidget {
public:
    // `running_jobs` is the process's job counter (above 0: busy) and
    // `animate` the logo's motion switch; both must outlive the window.
    logo_window(const std::atomic<std::int32_t>& running_jobs, const std::atomic<bool>& animate,
                QWidget* parent = nullptr);

    // One timer tick: the mood follows busy-ness, a new frame is rendered.
    // Only while the logo can be seen; the timer stops when it cannot, and
    // with animations off once the calm mood is reached.
    void tick();

    // Starts the stopped timer; stop() stops it.
    void wake();
    void stop() { m_timer.stop(); }
    bool ticking() const { return m_timer.isActive(); }

    int level() const { return m_level; }
    // The plasma picture (null before the first paint).
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Follows the shows and state changes of the top-level window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void apply_palette();
    // True while the logo and its window are shown and not minimised.
    [[nodiscard]] bool can_be_seen() const;

    const std::atomic<std::int32_t>& m_running_jobs;
    const std::atomic<bool>& m_animate;
    QTimer m_timer;
    QImage m_frame;  // 8-bit indices into the palette
    plasma_phases m_phases;
    int m_level = 0;
    bool m_hovered = false;
    QPointer<QWidget> m_watched;  // the top-level window this logo filters
};

}  // namespace render
