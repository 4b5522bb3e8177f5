// ui/control_base.h: the interface every control of the dialog toolkit
// implements, and the two contexts the host hands them: the measuring
// context (margin and spacing) and the batch of child-widget moves.
// Controls are always owned by std::shared_ptr (made with make_shared) and
// live on the user-interface thread.
#pragma once

#include "media/geometry.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

class control_host;
class draw_context;

// What a control may use while it measures itself.
struct measure_context {
    int margin = 8;
    int spacing = 4;
};

// A batch of child-widget moves, applied in order; the order of the moves
// is also the Tab order of the widgets.
class window_pos {
public:
    // `x_offset` and `y_offset` are taken off every queued rectangle (the
    // host's scroll offsets).
    window_pos(int x_offset, int y_offset) : m_x_offset(x_offset), m_y_offset(y_offset) {}

    // Queues `window` at `r` (content coordinates), shown or hidden.
    void move(QWidget* window, const recti& r, bool visible);
    // Queues `window` at `r` keeping whether it is shown.
    void move_keep_visibility(QWidget* window, const recti& r);
    // Moves every queued widget (deleted ones are skipped) and chains
    // their Tab order in queue order.
    void apply();
    // The queued widgets in queue order.
    std::vector<QWidget*> windows() const;

private:
    enum class show { yes, no, keep };
    struct entry {
        QPointer<QWidget> window;
        QRect rect;
        show visibility;
    };
    void queue(QWidget* window, const recti& r, show visibility);

    int m_x_offset;
    int m_y_offset;
    std::vector<entry> m_moves;
};

class control_base {
public:
    control_base() = default;
    control_base(const control_base&) = delete;
    control_base& operator=(const control_base&) = delete;
    virtual ~control_base() = default;

    // Stores the bounds the layout gives (content coordinates).
    virtual void set_bounds(const recti& r) { m_bounds = r; }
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
    virtual sizei measure(const measure_context& context, int available) = 0;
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

    const recti& bounds() const { return m_bounds; }
    bool visible() const { return m_visible; }

protected:
    recti m_bounds;
    bool m_visible = true;
};

using control_list = std::vector<std::shared_ptr<control_base>>;

// The height of a one-line input control: the font height of kind 0 plus 8.
inline int input_line_height()
{
    return get_font_height(0) + 8;
}

// Enables or disables `window` when it still exists.
inline void enable_window(QWidget* window, bool on)
{
    if (window)
        window->setEnabled(on);
}

// `r` less the offset.
inline recti offset_rect(const recti& r, QPoint offset)
{
    return {r.left - offset.x(), r.top - offset.y(), r.right - offset.x(), r.bottom - offset.y()};
}

}  // namespace ui
