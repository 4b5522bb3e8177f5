// views/items_drop.h: the thumbnail grid as a drop target. Over the grid,
// files go into the folder item under the pointer (lit as the drop target),
// or into the shown folder when the search names one: moved when Shift is
// held, or when the source cut them, unless the first file is read-only;
// else copied. A picture without files is saved as a new PNG "Dropped" in
// the shown folder. Anything else, and a search without folders outside a
// folder item, takes nothing. Over the side panel a file is linked:
// dropping shows it. Near the top or bottom edge (within half the
// thumbnail height) each drag-over scrolls by scroll_step.
// The grid (items_view.h) owns one and hands it its drag events; it lays
// its overlays out and repaints after them. User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "views/view_events.h"

#include <memory>

class QMimeData;

namespace te {

class drawable_item;
class items_view;

class items_drop final : public no_copy {
public:
    static constexpr int scroll_step = 18;

    // Scrolls and lights items of `view`, which outlives the object.
    explicit items_drop(items_view& view) : m_view(view) {}

    // A drag of `data` (which lives until leave or drop) entered the view,
    // `view_height` tall, at `p`: the effect a drop there would have.
    int enter(const QMimeData& data, key_state keys, pix::pointi p, int view_height);
    // The drag moved to `p`: the effect a drop there would have; the view
    // scrolls near its top and bottom edges.
    int over(key_state keys, pix::pointi p, int view_height);
    // The drag left: nothing is lit.
    void leave();
    // `data` dropped at `p`: hands it to the grid's actions; the effect
    // taken, drop_none when refused.
    int drop(const QMimeData& data, pix::pointi p);

    // The folder item lit under a drag; null when none.
    const std::shared_ptr<drawable_item>& target() const { return m_target; }
    // The shown items were replaced: the lit item goes, without a repaint.
    void forget_target() { m_target.reset(); }

private:
    int effect_at(key_state keys, pix::pointi p, int view_height);
    void scroll_near_edge(pix::pointi p, int view_height);
    void set_target(std::shared_ptr<drawable_item> item);

    items_view& m_view;
    const QMimeData* m_data = nullptr;  // the drag over the view, from enter to leave or drop
    std::shared_ptr<drawable_item> m_target;
    int m_last_effect = drop_none;  // the effect the last drag-over offered
};

}  // namespace te
