/*
 * Translates cursor kinds and drop effects between the program's own values and Qt's, keeping only
 * the copy, move and link bits of a set.
 */
#include "views/view_events.h"

namespace te {

QCursor qt_cursor(cursor_kind kind)
{
    switch (kind) {
    case cursor_kind::hand: return Qt::PointingHandCursor;
    case cursor_kind::size_we: return Qt::SizeHorCursor;
    case cursor_kind::size_ns: return Qt::SizeVerCursor;
    case cursor_kind::size_all: return Qt::SizeAllCursor;
    // Falls through to the final return, which also serves a value outside the enumeration.
    case cursor_kind::arrow: break;
    }
    return Qt::ArrowCursor;
}

int drop_effects_of(Qt::DropActions actions)
{
    int effects = drop_none;
    if (actions.testFlag(Qt::CopyAction))
        effects |= drop_copy;
    if (actions.testFlag(Qt::MoveAction))
        effects |= drop_move;
    if (actions.testFlag(Qt::LinkAction))
        effects |= drop_link;
    return effects;
}

Qt::DropActions qt_drop_actions(int effects)
{
    Qt::DropActions actions;
    if (effects & drop_copy)
        actions |= Qt::CopyAction;
    if (effects & drop_move)
        actions |= Qt::MoveAction;
    if (effects & drop_link)
        actions |= Qt::LinkAction;
    return actions;
}

Qt::DropAction qt_drop_action(int effect)
{
    // The order of the tests is the priority: 3 (copy and move) gives move, 5 (copy and link)
    // gives copy.
    if (effect & drop_move)
        return Qt::MoveAction;
    if (effect & drop_copy)
        return Qt::CopyAction;
    if (effect & drop_link)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

}  // namespace te
