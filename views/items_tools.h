// views/items_tools.h: the mouse tools of the thumbnail grid. Each holds the
// pointer from a left-button press to its release (view_tool):
//  - items_drag_tool: a press on the grid; releasing on the pressed item
//    selects it with the modifiers of the press; leaving the item first
//    selects it (when it was not) and drags the selection out to the
//    desktop as a list of files (with the shown photo as a picture);
//  - items_button_tool: clickable header elements, and header bands, whose
//    click selects the group's items;
//  - items_scroll_tool: the scroll strip, which stands for the whole
//    scrollable range; a cancel puts the scroll position back;
//  - items_splitter_tool: the border between side panel and grid; a cancel
//    puts the border back;
//  - items_zoom_tool: pressed in the zoom inset, the shown photo is seen at
//    100 % centred on the picture point under the pointer, until the
//    release.
// The splitter and zoom tools count as drags while it holds the pointer
// (items_actions_i::count_tool_drag), so that the frame shows no hover
// tooltip meanwhile. The tools belong to
// their items_view: they read it through its public face and change its
// pointer marks, border, scroll strip and selection through
// items_tool_target_i, which it implements for them alone.
// User-interface thread only.
#pragma once

#include "views/view_tool.h"

#include <memory>

namespace te {

class drawable_item;
class items_view;
struct zoom_view;

// What the tools change in their grid.
class items_tool_target_i {
public:
    virtual ~items_tool_target_i() = default;

    // The pointer moved to `p`: strip, border and hover item follow it.
    virtual void update_hover(pix::pointi p) = 0;
    // The border follows the pointer at `x` (at least 96 from either edge);
    // a new position is stored, laid out and reported.
    virtual void set_splitter(int x) = 0;
    // The scroll position for the pointer at `y` on the strip.
    virtual void scroll_by_strip(int y) = 0;
    // Marks the strip as dragged or the border as held (drawn so).
    virtual void set_strip_dragging(bool dragging) = 0;
    virtual void set_splitter_captured(bool captured) = 0;
    // A click at `p` on a header: an element's action (true), else the
    // group's items selected when `p` lies on its band.
    virtual bool click_header(pix::pointi p) = 0;
    // Runs the click of the side panel's bar at `p` (its links) while the
    // bar shows, and of the media panel's element or arrow there.
    virtual void click_panels(pix::pointi p) = 0;
    // Selects `item` (may be null) with `keys`: Control toggles, Shift
    // extends.
    virtual void select_with(const std::shared_ptr<drawable_item>& item, key_state keys) = 0;
    // The view as the zoom inset sees it: the whole size, the side panel
    // (0, 0, border, height) as the room, and the state's zooming flags.
    virtual zoom_view zoom_view_of() const = 0;
};

class items_drag_tool final : public view_tool {
public:
    items_drag_tool(items_view& view, items_tool_target_i& target) : m_view(view), m_target(target) {}
    void begin(pix::pointi p, key_state keys) override;
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;

    // True when the last drag was dropped somewhere with an effect.
    bool dropped() const { return m_dropped; }

private:
    items_view& m_view;
    items_tool_target_i& m_target;
    bool m_dragging = false;
    bool m_dropped = false;
    pix::pointi m_start;  // content pixels
    key_state m_keys;
};

class items_button_tool final : public view_tool {
public:
    explicit items_button_tool(items_tool_target_i& target) : m_target(target) {}
    void begin(pix::pointi, key_state) override {}
    cursor_kind cursor() const override { return cursor_kind::hand; }
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;

private:
    items_tool_target_i& m_target;
};

class items_scroll_tool final : public view_tool {
public:
    items_scroll_tool(items_view& view, items_tool_target_i& target) : m_view(view), m_target(target) {}
    void begin(pix::pointi p, key_state keys) override;
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;
    void cancel() override;

private:
    items_view& m_view;
    items_tool_target_i& m_target;
    int m_saved_scroll = 0;
};

class items_splitter_tool final : public view_tool {
public:
    items_splitter_tool(items_view& view, items_tool_target_i& target) : m_view(view), m_target(target) {}
    void begin(pix::pointi p, key_state keys) override;
    cursor_kind cursor() const override { return cursor_kind::size_we; }
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;
    void cancel() override;

private:
    items_view& m_view;
    items_tool_target_i& m_target;
    int m_saved_split = 0;
};

class items_zoom_tool final : public view_tool {
public:
    items_zoom_tool(items_view& view, items_tool_target_i& target) : m_view(view), m_target(target) {}
    void begin(pix::pointi p, key_state keys) override;
    // The inset over the view, marking the part of the photo shown.
    void render(render::canvas& target) override;
    void drag(pix::pointi p) override;
    void end(pix::pointi p, key_state keys) override;
    void cancel() override;

    // The inset's rectangle taken at the press.
    const pix::recti& inset() const { return m_inset; }

private:
    // The picture point under `p` in the inset becomes the centre of the
    // 100 % view.
    void pan_to(pix::pointi p);
    void finish();

    items_view& m_view;
    items_tool_target_i& m_target;
    pix::recti m_inset;
};

}  // namespace te
