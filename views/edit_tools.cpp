// views/edit_tools.cpp: moving the crop and its corners.
#include "views/edit_tools.h"

#include "views/edit_state.h"
#include "views/edit_view.h"

namespace te {

// Turns pointer movement into crop rectangles in view pixels. Both tools record the crop at the
// press, work out each new rectangle from that record, and pass it to edit_view::drag_crop. The
// view's transform is held from begin until end or cancel, so the picture stays put under the
// pointer.
void edit_selection_tool::begin(pix::pointi p, key_state keys)
{
    m_dragging = true;
    m_view.hold_transform(true);
    view_tool::begin(p, keys);
    m_start_rect = m_view.selection_bounds();
    m_saved = m_view.state().edits.quad;
}

void edit_selection_tool::drag(pix::pointi p)
{
    m_current = p;
    // Measured from the press, not the last move, so limits met on the way leave no lasting
    // offset: x 100, pressed at 250 and dragged to 270, gives 120.
    const pix::rectd moved{m_start_rect.x + (p.x - m_start.x), m_start_rect.y + (p.y - m_start.y), m_start_rect.width,
                           m_start_rect.height};
    m_view.drag_crop(moved, /*fit_inside=*/false, /*move_inside=*/true);
}

void edit_selection_tool::end(pix::pointi p, key_state)
{
    m_dragging = false;
    drag(p);
    m_view.hold_transform(false);
}

void edit_selection_tool::cancel()
{
    m_dragging = false;
    m_view.state().edits.quad = m_saved;
    m_view.hold_transform(false);
}

void edit_handle_tool::begin(pix::pointi p, key_state keys)
{
    m_view.hold_transform(true);
    view_tool::begin(p, keys);
    m_start_rect = m_view.selection_bounds();
    m_saved = m_view.state().edits.quad;
}

void edit_handle_tool::drag(pix::pointi p)
{
    m_current = p;
    const pix::rectd moved = pix::rectd::drag_edges(m_start_rect, m_edges[0], m_edges[1], m_edges[2], m_edges[3],
                                                    p.x - m_start.x, p.y - m_start.y);
    m_view.drag_crop(moved, /*fit_inside=*/true, /*move_inside=*/false);
}

void edit_handle_tool::end(pix::pointi p, key_state)
{
    drag(p);
    m_view.hold_transform(false);
}

void edit_handle_tool::cancel()
{
    m_view.state().edits.quad = m_saved;
    m_view.hold_transform(false);
}

}  // namespace te
