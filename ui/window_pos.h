// ui/window_pos.h: a batch of child-widget moves that a dialog host gathers
// from its controls and applies at once; user-interface thread only.
#pragma once

#include "media/geometry.h"

#include <QPointer>
#include <QRect>

#include <vector>

class QWidget;

namespace ui {

// A batch of child-widget moves, applied in order; the order of the moves
// is also the Tab order of the widgets.
class window_pos {
public:
    // `x_offset` and `y_offset` are taken off every queued rectangle (the
    // host's scroll offsets).
    window_pos(int x_offset, int y_offset) : m_x_offset(x_offset), m_y_offset(y_offset) {}

    // Queues `window` at `r` (content coordinates), shown or hidden.
    void move(QWidget* window, const pix::recti& r, bool visible);
    // Queues `window` at `r` keeping whether it is shown.
    void move_keep_visibility(QWidget* window, const pix::recti& r);
    // Moves every queued widget (deleted ones are skipped) and chains
    // their Tab order in queue order.
    void apply();
    // The queued widgets in queue order.
    std::vector<QWidget*> windows() const;

private:
    enum class show { yes, no, keep };
    struct entry {
        QPointer<QWidget> window;
        QRect rect;
        show visibility;
    };
    void queue(QWidget* window, const pix::recti& r, show visibility);

    int m_x_offset;
    int m_y_offset;
    std::vector<entry> m_moves;
};

}  // namespace ui
