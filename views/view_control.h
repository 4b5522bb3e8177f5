// views/view_control.h: a rectangular panel drawn inside a view from a
// list of owner-drawn elements (texts and icons), with a highlight under
// the clickable element the pointer is over and click actions; the
// indexing, searching and media panels derive from it.
//
// Layout: the elements flow (two-column mode) at a content width of the
// smaller of two thirds of the bounds' width and the width less 64, at
// most 500, and the measured block is centred in the bounds. The
// highlight's opacity is the host's hover fade, aimed at 255 when the
// pointer enters a clickable element and at 0 when it leaves.
// User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/vertex.h"
#include "ui/control_base.h"
#include "ui/ui_elements.h"
#include "views/view_host.h"

namespace render {
class canvas;
}

namespace te {

// The width the elements of a panel `width` wide flow at:
// min(width * 2 / 3, width - 64), at most 500.
int control_content_width(int width);

class view_control {
public:
    explicit view_control(view_host_i& host) : m_host(host) {}
    virtual ~view_control() = default;
    view_control(const view_control&) = delete;
    view_control& operator=(const view_control&) = delete;

    // Whether the panel shows now: no.
    virtual bool is_visible() const { return false; }

    // Stores `bounds`, forgets the hover and lays the elements out in the
    // block they measure, centred in the bounds.
    virtual void layout(const ui::measure_context& context, const pix::recti& bounds);

    // The size the panel wants in `available`: the available width, and
    // the elements' height at the content width plus 24.
    virtual pix::sizei measure(const ui::measure_context& context, pix::sizei available);

    // The pointer moved to `p`; `taken` when another part of the view
    // already highlights something there. Nothing when taken or while the
    // bounds are empty; otherwise, when the clickable element under `p`
    // changed, the highlight moves to it (or goes), the hover fade is aimed
    // and a repaint is asked for.
    virtual void hover(pix::pointi p, bool taken);

    // True when `p` lies in the bounds (edges included) on a clickable
    // element.
    virtual bool hit_test(pix::pointi p) const;

    // Runs the action of the clickable element under `p` when `p` lies in
    // the bounds.
    virtual void click(pix::pointi p);

    // Draws the panel unless `alpha` is below 1: the highlight (grown by 2,
    // theme highlight colour 233, at 3/4 of the smaller of the hover fade
    // and alpha), the bounds in `background` (its centre 1.1 times
    // brighter, at 3/4 of alpha), then the elements in the text colour 17
    // at alpha. `background`'s alpha is ignored.
    void draw(render::canvas& target, const render::color& background, int alpha);

    const pix::recti& bounds() const { return m_bounds; }
    const pix::recti& hover_rect() const { return m_hover; }
    ui::ui_elements& elements() { return m_elements; }

protected:
    view_host_i& m_host;
    pix::recti m_bounds;
    pix::recti m_hover;  // the highlighted element's bounds; all zero when none
    ui::ui_elements m_elements;
    ui::ui_element_layout m_layout;
};

}  // namespace te
