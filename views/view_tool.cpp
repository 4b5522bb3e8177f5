/*
 * Connects the render window's tool interface to view_tool through a nested adapter that converts
 * Qt points and cursors and forwards each call to its owner.
 */
#include "views/view_tool.h"

#include <chrono>

namespace te {
namespace {

std::uint64_t milliseconds_now()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

view_tool::view_tool() : m_adapter(*this) {}

// An override that does not call this leaves the points and the time of the previous press in
// place.
void view_tool::begin(pix::pointi p, key_state)
{
    m_current = p;
    m_start = p;
    m_start_time = milliseconds_now();
}

view_tool* view_tool::of(render::window_tool_i* tool)
{
    // The cast gives null both for a null `tool` and for a window tool of another class.
    auto* a = dynamic_cast<adapter*>(tool);
    return a ? &a->owner() : nullptr;
}

void view_tool::adapter::begin(QPoint point, render::key_modifiers modifiers)
{
    m_owner.begin(point_of(point), modifiers);
}

QCursor view_tool::adapter::cursor() const
{
    return qt_cursor(m_owner.cursor());
}

void view_tool::adapter::render(render::canvas& target)
{
    m_owner.render(target);
}

void view_tool::adapter::drag(QPoint point)
{
    m_owner.drag(point_of(point));
}

void view_tool::adapter::end(QPoint point, render::key_modifiers modifiers)
{
    m_owner.end(point_of(point), modifiers);
}

void view_tool::adapter::cancel()
{
    m_owner.cancel();
}

}  // namespace te
