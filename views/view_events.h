// views/view_events.h: the input types views and their tools take: points
// in render-window pixels (pointi), the modifier keys held (key_state),
// the cursor a view asks for, and the effect of a drag and drop. Key codes
// are virtual-key numbers (platform/virtual_keys.h). The Qt events are
// turned into these once, by the render window and view_base's adapter.
#pragma once

#include "media/geometry.h"
#include "render/window_view.h"

#include <QCursor>
#include <Qt>

namespace te {

// Control and Shift held.
using key_state = render::key_modifiers;

// The cursors views and tools show.
enum class cursor_kind {
    arrow,
    hand,         // something clickable
    size_we,      // a vertical splitter or a scroll strip
    size_ns,
    size_all,     // something that moves freely
};

// What a drop does; the values are the drop-effect bits files are moved
// with (a set of them is offered, one is chosen).
enum drop_effect : int {
    drop_none = 0,
    drop_copy = 1,
    drop_move = 2,
    drop_link = 4,
};

// The Qt cursor of `kind`.
QCursor qt_cursor(cursor_kind kind);

// The drop-effect bits of Qt's actions, and Qt's action for `effect`: the
// first of move, copy and link among its bits (none: Qt::IgnoreAction).
int drop_effects_of(Qt::DropActions actions);
// Qt's actions of the drop-effect bits `effects`.
Qt::DropActions qt_drop_actions(int effects);
Qt::DropAction qt_drop_action(int effect);

inline pix::pointi point_of(QPoint p)
{
    return {p.x(), p.y()};
}

}  // namespace te
