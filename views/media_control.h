// views/media_control.h: the media panel, the information and playback
// panel drawn over the media view and in the grid's side panel. The frame
// owns one and refreshes it whenever the focus, the selection, the display
// or the shown view changes.
//
// Content, rebuilt from the browsing state on every refresh:
//  - a shown item: its information lines (views/info_lines.h);
//  - a selection without a shown item: its count, a divider and a table
//    of counts and sizes per kind;
//  - nothing selected: nothing, and empty bounds.
// Placement (place): inside the panel rectangle, from the top, the
// scrubber bar with the two time texts beside it (only while media is
// open), the element list (two columns when that is shorter), then the
// description; nothing at all in a rectangle 224 pixels wide or less. The
// two arrows (48 x 64) stand at the side rectangle's edges either way.
// Time texts: the scrubber position and the whole seconds of the clock
// and of the media's end are kept, and a change of the position or of
// the shown second asks for a repaint (a changed duration alone does
// not). Scrubbing seeks to the pointer's fraction of the bar (the start
// within 5 pixels of the left edge), dividing by at least 1, and asks for
// one preview frame per offset; while the bar is dragged, each preview that
// arrives asks for the balloon anew, so the picture follows the pointer,
// and the bar and the position text follow the pointer, not the clock.
// User-interface thread only.
#pragma once

#include "views/view_control.h"
#include "views/view_tool.h"

#include <string>

namespace render {
class canvas;
}

namespace te {

class media_panel_host_i;
struct view_tooltip;

class media_control final : public view_control {
public:
    // The rectangles of one arrangement of the panel's content.
    struct arrangement {
        pix::recti rect;         // on entry the room; its bottom ends the content
        pix::recti scrubber;
        pix::recti element_area;
        pix::recti description;
        bool two_columns = false;
    };

    media_control(view_host_i& host, media_panel_host_i& panel);
    ~media_control() override;

    // "%02d:%02d:%02d" of hours, minutes and seconds; the hours are not
    // wrapped (61 hours read "61:00:00").
    static std::string format_time(int seconds);

    // Rebuilds the element list: the shown item's lines (the duration is
    // cleared), else the selection summary, else nothing with empty bounds.
    void refresh();

    // Arranges the content in `r` (see the file comment).
    arrangement arrange(const ui::measure_context& context, const pix::recti& r);

    // Places the panel in `panel` with the arrows at the edges of `side`,
    // then updates the time texts.
    void place(const ui::measure_context& context, const pix::recti& panel, const pix::recti& side);

    // view_control: never a bar of its own; the size for `available` is
    // its width and the arranged height, at most half the available height.
    bool is_visible() const override { return false; }
    pix::sizei measure(const ui::measure_context& context, pix::sizei available) override;
    // The pointer at `p`; over the zoom inset (`taken`) the panel drops its
    // highlight. Over a video's scrubber bar it asks for previews.
    void hover(pix::pointi p, bool taken) override;
    // On a clickable element or an arrow (edges included).
    bool hit_test(pix::pointi p) const override;
    // An arrow selects the previous or next media item; else the element's
    // action runs.
    void click(pix::pointi p) override;

    // Draws the panel: `dark` for the media view, else the light panel of
    // the side panel. Nothing with no display, with empty bounds or bounds
    // 224 pixels wide or less.
    void draw(render::canvas& target, bool dark, bool has_display);

    // Follows the clock (see the file comment).
    void update_time();

    // The tooltip at `p`: an arrow's command, an element's, else the
    // scrubber's preview.
    void tooltip_at(view_tooltip& tip, pix::pointi p);
    // The preview frame and its time while the pointer previews the bar or
    // drags the scrubber.
    void scrubber_tooltip(view_tooltip& tip, pix::pointi p);
    // True from the press on the scrubber bar to its release.
    bool scrubbing() const { return m_scrubbing; }

    // Seeks to the pointer's `x` on the bar, to the fraction of a second;
    // with `preview` (the bar is held), also asks for the frame there and
    // shows the position under the pointer; without, lets the clock lead
    // the bar again.
    void scrub(int x, bool preview);
    // Asks for the preview at the pointer's `x` unless its offset is the
    // last one asked for.
    void preview_at(int x);

    // The scrubber tool the views hand out while the bar is pressed.
    view_tool& scrubber_tool() { return m_scrubber_tool; }

    const pix::recti& scrubber_bar() const { return m_scrubber; }
    const pix::recti& element_area() const { return m_element_area; }
    const pix::recti& description_rect() const { return m_description_rect; }
    const pix::recti& back_arrow() const { return m_back_arrow; }
    const pix::recti& forward_arrow() const { return m_forward_arrow; }
    const std::string& description() const { return m_description; }
    void set_description(std::string text);
    int scrubber_position() const { return m_scrubber_position; }
    const std::string& duration_text() const { return m_duration_text; }
    const std::string& position_text() const { return m_position_text; }
    int last_preview_offset() const { return m_last_preview_offset; }
    bool previewing() const { return m_hover_preview; }
    media_panel_host_i& panel() { return m_panel; }
    view_host_i& host() { return m_host; }

private:
    class scrubber final : public view_tool {
    public:
        explicit scrubber(media_control& owner) : m_owner(owner) {}
        void begin(pix::pointi p, key_state keys) override;
        void drag(pix::pointi p) override;
        void end(pix::pointi p, key_state keys) override;
        void cancel() override;

    private:
        media_control& m_owner;
    };

    void build_summary();
    // The rectangle under `p` of the bar and the arrows; empty when none.
    pix::recti part_under(pix::pointi p) const;

    media_panel_host_i& m_panel;
    pix::recti m_scrubber;
    pix::recti m_element_area;
    pix::recti m_description_rect;
    pix::recti m_back_arrow;
    pix::recti m_forward_arrow;
    std::string m_description;
    int m_duration_seconds = 0;
    std::string m_duration_text;
    int m_position_seconds = -1;
    std::string m_position_text;
    int m_scrubber_position = 0;
    bool m_hover_preview = false;
    bool m_scrubbing = false;  // the scrubber tool holds the bar
    int m_last_preview_offset = -1;
    double m_preview_seconds = 0;  // where the frame last asked for stands
    double m_held_seconds = -1;    // where the held bar's pointer stands; -1 while not held
    scrubber m_scrubber_tool{*this};
};

}  // namespace te
