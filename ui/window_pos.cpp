// ui/window_pos.cpp: the batch of child-widget moves.
#include "ui/control_base.h"

namespace ui {

void window_pos::queue(QWidget* window, const recti& r, show visibility)
{
    if (!window)
        return;
    m_moves.push_back({window, QRect(r.left - m_x_offset, r.top - m_y_offset, r.width(), r.height()),
                       visibility});
}

void window_pos::move(QWidget* window, const recti& r, bool visible)
{
    queue(window, r, visible ? show::yes : show::no);
}

void window_pos::move_keep_visibility(QWidget* window, const recti& r)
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
        if (!move.window)
            continue;
        move.window->setGeometry(move.rect);
        if (move.visibility != show::keep)
            move.window->setVisible(move.visibility == show::yes);
        if (previous && previous->parentWidget() == move.window->parentWidget())
            QWidget::setTabOrder(previous, move.window);
        previous = move.window;
    }
    m_moves.clear();
}

}  // namespace ui
