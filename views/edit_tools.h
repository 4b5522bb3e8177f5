// views/edit_tools.h: the photo editor's two mouse tools. Each holds the
// pointer from a press to its release (view_tool):
//  - edit_selection_tool: a press inside the crop rectangle moves the whole
//    crop, kept inside the picture and never resized;
//  - edit_handle_tool: a press on a corner handle moves the two edges of
//    that corner; an edge stops one view pixel short of the opposite one.
// A cancel (a double click) puts back the crop there was at the press. The
// tools belong to their edit_view. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "views/view_tool.h"

#include <array>

namespace te {

class edit_view;

class edit_selection_tool final : public view_tool {
public:
    explicit edit_selection_tool(edit_view& view) : m_view(view) {}
    void begin(pix::pointi p, key_state keys) override;
    cursor_kind cursor() const override { return m_dragging ? cursor_kind::size_all : cursor_kind::hand; }
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;
    void cancel() override;

private:
    edit_view& m_view;
    bool m_dragging = false;
    pix::rectd m_start_rect;  // the crop in view pixels at the press
    pix::quadd m_saved;
};

class edit_handle_tool final : public view_tool {
public:
    explicit edit_handle_tool(edit_view& view) : m_view(view) {}
    // The edges the next drag moves: left, top, right, bottom.
    void set_edges(std::array<bool, 4> edges) { m_edges = edges; }
    void begin(pix::pointi p, key_state keys) override;
    cursor_kind cursor() const override { return cursor_kind::size_all; }
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;
    void cancel() override;

private:
    edit_view& m_view;
    std::array<bool, 4> m_edges{};
    pix::rectd m_start_rect;
    pix::quadd m_saved;
};

}  // namespace te
