// ui/window_pos.cpp: the batch of child-widget moves, and the control
// helpers that touch widgets.
#include "ui/window_pos.h"

#include "render/resource_cache.h"
#include "ui/control_base.h"

#include <QWidget>

namespace ui {

// Gathers widget moves and applies them in one pass, next to small helpers for input height and
// enabling. Both public moves go through queue, which takes the scroll offsets off at once; apply
// then sets geometry, visibility and Tab order, and empties the batch.
int input_line_height()
{
    return get_font_height(0) + 8;
}

void enable_window(QWidget* window, bool on)
{
    if (window)
        window->setEnabled(on);
}

void window_pos::queue(QWidget* window, const pix::recti& r, show visibility)
{
    if (!window)
        return;
    m_moves.push_back({window, QRect(r.left - m_x_offset, r.top - m_y_offset, r.width(), r.height()),
                       visibility});
}

void window_pos::move(QWidget* window, const pix::recti& r, bool visible)
{
    queue(window, r, visible ? show::yes : show::no);
}

void window_pos::move_keep_visibility(QWidget* window, const pix::recti& r)
{
    queue(window, r, show::keep);
}

std::vector<QWidget*> window_pos::windows() const
{
    std::vector<QWidget*> list;
    for (const entry& move : m_moves)
        if (move.window)
            list.push_back(move.window);
    return list;
}

void window_pos::apply()
{
    QWidget* previous = nullptr;
    for (const entry& move : m_moves) {
        // The QPointer becomes null when its widget is destroyed after queueing.
        if (!move.window)
            continue;
        move.window->setGeometry(move.rect);
        if (move.visibility != show::keep)
            move.window->setVisible(move.visibility == show::yes);
        // Only queue neighbours with the same parent are chained; a widget of another parent
        // between two siblings breaks their link.
        if (previous && previous->parentWidget() == move.window->parentWidget())
            QWidget::setTabOrder(previous, move.window);
        previous = move.window;
    }
    m_moves.clear();
}

}  // namespace ui
