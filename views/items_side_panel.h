// views/items_side_panel.h: the grid's side panel around the pictures of
// the media display: the indexing bar at its top, shown while an indexing
// pass runs (it takes the pointer only when it had room), and the frame's
// media panel under the pictures. The grid (items_view.h) owns one: it
// lays it out in the side panel's rectangle, hands it the pointer left of
// the border and draws it after the groups. User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"

#include <memory>

namespace render {
class canvas;
}

namespace te {

class items_actions_i;
class indexing_control;
class media_control;
class view_host_i;
class view_tool;
struct indexing_progress;
struct job_counters;
struct view_tooltip;

class items_side_panel final : public no_copy {
public:
    // Fades and repaints through `host`, which outlives the object.
    explicit items_side_panel(view_host_i& host);
    ~items_side_panel();

    // Adds the indexing bar, shown while `jobs` counts indexing passes,
    // with the figures of `progress` (both outlive the panel).
    void add_indexing_bar(const job_counters& jobs, indexing_progress& progress);
    indexing_control* indexing_bar() { return m_indexing.get(); }
    // Shows `panel` (may be null; outlives the object) under the pictures.
    void set_media_control(media_control* panel) { m_panel = panel; }

    // Lays the bar, `actions`' pictures and the media panel out in `side`
    // (the view is `view` big) and aims the panel fade at whether the bar
    // shows.
    void layout(const pix::recti& side, pix::sizei view, items_actions_i& actions);
    // Follows the indexing figures; true when the bar changed its text or
    // came or went since the last layout, which must then run again.
    bool bar_changed();

    // Pointer input at `p`; the border is at `split`, the side panel left
    // of it. True when the bar (while it shows) or the media panel is there.
    bool hit_test(pix::pointi p, int split) const;
    // The scrubber's tool when `p` lies on its bar; else null.
    view_tool* scrubber_at(pix::pointi p, int split);
    // Runs the bar's click (its links) while it shows, and the media
    // panel's element or arrow at `p`.
    void click(pix::pointi p, int split);
    // The pointer at `p`; `in_zone` when the zoom inset, the scroll strip
    // or the border take it, `on_zoom` for the inset alone.
    void hover(pix::pointi p, int split, bool in_zone, bool on_zoom);
    // Fills `tip` from the media panel at `p` on the side panel; nothing
    // at a point right of `split` or without a panel.
    void tooltip_at(view_tooltip& tip, pix::pointi p, int split);
    // Draws the media panel (the bar is drawn with the groups).
    void draw(render::canvas& canvas, items_actions_i& actions);

private:
    view_host_i& m_host;
    std::unique_ptr<indexing_control> m_indexing;
    media_control* m_panel = nullptr;  // the frame's media panel; null: none
    bool m_bar_visible = false;  // the indexing bar's visibility at the last layout
    bool m_bar_shown = false;    // ... and it had room: only then it takes the pointer
};

}  // namespace te
