// views/view_tool.h: a mouse interaction that holds the pointer from the
// button press that started it to its release (dragging a splitter, a
// scroll strip, a crop corner...). The view returns the tool from
// view_base::tool_at; from then on the render window sends every move to
// view_tool::drag and never to the view, until the release
// (view_tool::end) or a double click (view_tool::cancel). Tools are owned
// by their views; nobody else deletes them. User-interface thread only.
#pragma once

#include "render/window_view.h"
#include "views/view_events.h"

#include <cstdint>

namespace render {
class canvas;
}

namespace te {

class view_tool {
public:
    view_tool();
    virtual ~view_tool() = default;
    view_tool(const view_tool&) = delete;
    view_tool& operator=(const view_tool&) = delete;

    // The press: current and start point become `p`, the start time now
    // (milliseconds of a steady clock).
    virtual void begin(pix::pointi p, key_state keys);
    // The cursor while the tool holds the pointer: the arrow.
    virtual cursor_kind cursor() const { return cursor_kind::arrow; }
    // Drawn after the view: nothing.
    virtual void render(render::canvas& target) { (void)target; }
    // A move while the button is held: nothing.
    virtual void drag(pix::pointi p) { (void)p; }
    // The release: nothing.
    virtual void end(pix::pointi p, key_state keys)
    {
        (void)p;
        (void)keys;
    }
    // A double click took the pointer away: nothing.
    virtual void cancel() {}

    pix::pointi current_point() const { return m_current; }
    pix::pointi start_point() const { return m_start; }
    std::uint64_t start_time() const { return m_start_time; }

    // The tool as the render window holds it.
    render::window_tool_i& window_tool() { return m_adapter; }
    // The tool behind `tool` when it is a view_tool's adapter, else null.
    static view_tool* of(render::window_tool_i* tool);

protected:
    pix::pointi m_current;
    pix::pointi m_start;
    std::uint64_t m_start_time = 0;

private:
    class adapter final : public render::window_tool_i {
    public:
        explicit adapter(view_tool& owner) : m_owner(owner) {}
        void begin(QPoint point, render::key_modifiers modifiers) override;
        QCursor cursor() const override;
        void render(render::canvas& target) override;
        void drag(QPoint point) override;
        void end(QPoint point, render::key_modifiers modifiers) override;
        void cancel() override;
        view_tool& owner() { return m_owner; }

    private:
        view_tool& m_owner;
    };
    adapter m_adapter;
};

}  // namespace te
