// ui/control_base.h: the interface every control of the dialog toolkit
// implements, and the measuring context (margin and spacing) the host hands
// them; the batch of child-widget moves is ui/window_pos.h. Controls are
// always owned by std::shared_ptr (made with make_shared) and live on the
// user-interface thread. Widgets appear here only as pointers, so that code
// that holds controls does not compile Qt's widget headers.
#pragma once

#include "media/geometry.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ui {

class control_host;
class draw_context;
class window_pos;

// What a control may use while it measures itself.
struct measure_context {
    int margin = 8;
    int spacing = 4;
};

class control_base {
public:
    control_base() = default;
    control_base(const control_base&) = delete;
    control_base& operator=(const control_base&) = delete;
    virtual ~control_base() = default;

    // Stores the bounds the layout gives (content coordinates).
    virtual void set_bounds(const pix::recti& r) { m_bounds = r; }
    // Called once when the control is installed in `host`: registers the
    // control's handlers and button faces. May throw std::bad_weak_ptr
    // when the control takes a shared reference to itself unowned.
    virtual void bind(control_host& host) { (void)host; }
    // Enables or disables the control's child widgets.
    virtual void enable(bool on) { (void)on; }
    // Copies the bound value into the child widgets.
    virtual void refresh() {}
    // Destroys the control's child widgets.
    virtual void destroy_windows() {}
    // The size the control wants when `available` pixels of width are offered.
    virtual pix::sizei measure(const measure_context& context, int available) = 0;
    // Queues the moves of the child widgets from the bounds; called for
    // hidden controls too, so that they hide their widgets.
    virtual void position_windows(const measure_context& context, window_pos& batch)
    {
        (void)context;
        (void)batch;
    }
    // Paints the owner-drawn part at the bounds less `offset`.
    virtual void draw(draw_context& context, QPoint offset)
    {
        (void)context;
        (void)offset;
    }
    // Stores the visible flag; the host lays out again only on relayout().
    virtual void set_visible(bool on) { m_visible = on; }

    const pix::recti& bounds() const { return m_bounds; }
    bool visible() const { return m_visible; }

    // Called after the control stored a value the user entered into what it
    // is bound to (a settings page writes it on at once); may be empty.
    std::function<void()> changed;

protected:
    void notify_changed()
    {
        if (changed)
            changed();
    }

    pix::recti m_bounds;
    bool m_visible = true;
};

using control_list = std::vector<std::shared_ptr<control_base>>;

// The height of a one-line input control: the font height of kind 0 plus 8.
int input_line_height();

// Enables or disables `window` when it still exists.
void enable_window(QWidget* window, bool on);

// `r` less the offset.
inline pix::recti offset_rect(const pix::recti& r, QPoint offset)
{
    return {r.left - offset.x(), r.top - offset.y(), r.right - offset.x(), r.bottom - offset.y()};
}

}  // namespace ui
