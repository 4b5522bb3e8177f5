/*
 * Supplies the neutral answers a view falls back on and the bridge that carries the render
 * window's calls into it. The adapter keeps only a reference to its owning view and forwards
 * through the view's public operations, so a virtual one lands in the derived view's override. Qt
 * points are converted by point_of and offered drop actions by drop_effects_of on the way in;
 * cursors and chosen effects return through qt_cursor and qt_drop_action. Focus is kept in the
 * view itself, where set_focus stores it and key_down reads it.
 */
#include "views/view_base.h"

#include "views/view_tool.h"

namespace te {

// The adapter's constructor only binds the reference, so passing *this here calls nothing on a
// view whose derived part is not built yet.
view_base::view_base(view_host_i& host) : m_host(host), m_adapter(*this) {}

view_base::~view_base() = default;

void view_base::invalidate()
{
    m_host.request_repaint();
}

view_tool* view_base::tool_at(pix::pointi)
{
    return nullptr;
}

void view_base::tooltip_at(view_tooltip&, pix::pointi) {}

bool view_base::in_scroll_area(pix::pointi)
{
    return false;
}

int view_base::context_menu_id(pix::pointi)
{
    return 0;
}

cursor_kind view_base::cursor_at(pix::pointi)
{
    return cursor_kind::arrow;
}

void view_base::render(render::canvas&, view_tool*) {}
void view_base::layout(const ui::measure_context&) {}
void view_base::on_resize(const ui::measure_context&, ui::window_pos&, const pix::recti&) {}

bool view_base::on_key_down(int, key_state)
{
    return false;
}

void view_base::on_mouse_wheel(pix::pointi, int, key_state) {}
void view_base::on_mouse_move(pix::pointi, key_state) {}
void view_base::on_mouse_down(pix::pointi, key_state) {}
void view_base::on_mouse_up(pix::pointi, key_state) {}
void view_base::on_double_click(pix::pointi, key_state) {}
void view_base::on_xbutton_up(int, key_state) {}
void view_base::on_mouse_leave() {}
void view_base::on_pan_begin(pix::pointi) {}
void view_base::on_pan(pix::pointi, pix::pointi) {}
void view_base::on_pan_end(pix::pointi, pix::pointi) {}

void view_base::set_focus(bool focus)
{
    // Stored before invalidate, which is virtual, so an override already sees the new state. The
    // repaint is requested even when the value did not change.
    m_has_focus = focus;
    invalidate();
}

int view_base::drag_enter(const QMimeData&, key_state, pix::pointi, int)
{
    return drop_none;
}

int view_base::drag_over(key_state, pix::pointi, int)
{
    return drop_none;
}

void view_base::drag_leave() {}

int view_base::drop(const QMimeData&, key_state, pix::pointi, int)
{
    return drop_none;
}

bool view_base::key_down(int key, key_state keys)
{
    // The focus test comes first and short-circuits. False therefore means either that the view
    // has no focus or that on_key_down declined the key; the caller cannot tell which.
    return m_has_focus && on_key_down(key, keys);
}

void view_base::add_command(int id, std::shared_ptr<command_i> command)
{
    // Replacing an entry drops this map's share of the old command. A null command is stored as
    // given, and find_command then answers as if the id were absent.
    m_commands[id] = std::move(command);
}

std::shared_ptr<command_i> view_base::find_command(int id) const
{
    // Looked up with find because operator[] would insert an empty entry for an unknown id, and is
    // not available on a const map. The caller gets its own share, so a command stays alive even
    // if add_command replaces it meanwhile.
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second;
}

// ---- The render window's side.

bool view_base::adapter::has_focus() const
{
    return m_owner.has_focus();
}

void view_base::adapter::set_focus(bool focus)
{
    m_owner.set_focus(focus);
}

render::window_tool_i* view_base::adapter::tool_at(QPoint point)
{
    view_tool* tool = m_owner.tool_at(point_of(point));
    // The null test must precede window_tool(), which needs a real tool; null tells the window
    // that no tool applies at this point.
    return tool ? &tool->window_tool() : nullptr;
}

QCursor view_base::adapter::cursor_at(QPoint point)
{
    return qt_cursor(m_owner.cursor_at(point_of(point)));
}

void view_base::adapter::render(render::canvas& target, render::window_tool_i* tool)
{
    // The window hands back the interface that tool_at gave it; view_tool::of leads from there to
    // the view's own tool type.
    m_owner.render(target, view_tool::of(tool));
}

void view_base::adapter::on_mouse_down(QPoint point, render::key_modifiers modifiers)
{
    m_owner.on_mouse_down(point_of(point), modifiers);
}

void view_base::adapter::on_mouse_up(QPoint point, render::key_modifiers modifiers)
{
    m_owner.on_mouse_up(point_of(point), modifiers);
}

void view_base::adapter::on_double_click(QPoint point, render::key_modifiers modifiers)
{
    m_owner.on_double_click(point_of(point), modifiers);
}

void view_base::adapter::on_mouse_move(QPoint point, render::key_modifiers modifiers)
{
    m_owner.on_mouse_move(point_of(point), modifiers);
}

void view_base::adapter::on_mouse_leave()
{
    m_owner.on_mouse_leave();
}

void view_base::adapter::on_mouse_wheel(QPoint point, int delta, render::key_modifiers modifiers)
{
    m_owner.on_mouse_wheel(point_of(point), delta, modifiers);
}

void view_base::adapter::on_xbutton_up(int button, render::key_modifiers modifiers)
{
    m_owner.on_xbutton_up(button, modifiers);
}

void view_base::adapter::on_key_down(int key, render::key_modifiers modifiers)
{
    // Goes through key_down, not on_key_down, so that the focus rule holds on this path too. The
    // handled answer is dropped, since the window's interface returns nothing here.
    m_owner.key_down(key, modifiers);
}

void view_base::adapter::on_pan_begin(QPoint start)
{
    m_owner.on_pan_begin(point_of(start));
}

void view_base::adapter::on_pan(QPoint start, QPoint current)
{
    m_owner.on_pan(point_of(start), point_of(current));
}

void view_base::adapter::on_pan_end(QPoint start, QPoint current)
{
    m_owner.on_pan_end(point_of(start), point_of(current));
}

Qt::DropAction view_base::adapter::drag_enter(const QMimeData& data, render::key_modifiers modifiers, QPoint point,
                                              Qt::DropActions offered)
{
    // The offered actions go in as a set of bits, while the answer is a single effect, converted
    // back for Qt.
    return qt_drop_action(m_owner.drag_enter(data, modifiers, point_of(point), drop_effects_of(offered)));
}

Qt::DropAction view_base::adapter::drag_over(render::key_modifiers modifiers, QPoint point, Qt::DropActions offered)
{
    return qt_drop_action(m_owner.drag_over(modifiers, point_of(point), drop_effects_of(offered)));
}

void view_base::adapter::drag_leave()
{
    m_owner.drag_leave();
}

Qt::DropAction view_base::adapter::drop(const QMimeData& data, render::key_modifiers modifiers, QPoint point,
                                        Qt::DropActions offered)
{
    return qt_drop_action(m_owner.drop(data, modifiers, point_of(point), drop_effects_of(offered)));
}

}  // namespace te
