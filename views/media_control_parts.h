// views/media_control_parts.h: the owner-drawn parts of the media panel:
// the play button with the slideshow's progress, the flag, the duplicate
// and sidecar badges, the five rating stars, the divider and the summary
// table of a selection. Each reads the panel's host when it draws, so a
// part shows the state of the moment, not of its making.
// User-interface thread only.
#pragma once

#include "catalogue/item_summary.h"
#include "ui/ui_elements.h"

#include <optional>
#include <string>
#include <vector>

namespace te {

class media_panel_host_i;

// Play/pause (32 x 32): icon 42 (pause) while what is shown moves, else 45
// (play), see shows_pause; over the bottom 16 pixels the slideshow's
// progress while it runs and no media plays.
class play_control final : public ui::ui_element_view {
public:
    explicit play_control(const media_panel_host_i& host) : m_host(host) {}
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element&, const ui::measure_context&, int, int) override { return {32, 32}; }

private:
    const media_panel_host_i& m_host;
};

// Whether the play button offers pause: with media open, while the player
// plays (a paused video stays paused within a running slideshow); without,
// while the slideshow runs.
bool shows_pause(bool slideshow, bool media_open, bool media_plays);

// The slideshow's progress in thousandths: ticks x 1000 over the delay's
// ticks (8 a second), at most 1000; complete (1000) for a delay of 0 or
// less.
int slideshow_progress(int ticks, int delay_seconds);

// The shown item's flag (16 x 16): none, for action (yellow), for delete
// (red with icon 13).
class flag_control final : public ui::ui_element_view {
public:
    explicit flag_control(const media_panel_host_i& host) : m_host(host) {}
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element&, const ui::measure_context&, int, int) override { return {16, 16}; }

private:
    const media_panel_host_i& m_host;
};

// The next flag after `flag` on a click: none -> for action -> for delete
// -> none.
int next_flag(int flag);

// The shown item's duplicate badge (count, when above 1) and sidecar badge
// (count + 1, when above 0), each when its marker setting is on.
class duplicate_control final : public ui::ui_element_view {
public:
    explicit duplicate_control(const media_panel_host_i& host) : m_host(host) {}
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element& element, const ui::measure_context& context, int width,
                       int max_side) override;

private:
    const media_panel_host_i& m_host;
};

// Five stars (80 x 16): filled up to the selection's rating; the stars up
// to the hovered count (else the rating) at full alpha, the rest at a
// third.
class rating_control final : public ui::ui_element_view {
public:
    explicit rating_control(const media_panel_host_i& host) : m_host(host) {}
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element&, const ui::measure_context&, int, int) override { return {80, 16}; }
    // The hovered star count follows the pointer (rating_hover).
    [[nodiscard]] std::optional<pix::recti> hover(const ui::ui_element& element, QPoint point) override;
    // The stars under the pointer (0 when it is not over them): what a
    // click sets and the tooltip speaks of.
    int hovered() const { return m_hovered; }

private:
    const media_panel_host_i& m_host;
    int m_hovered = 0;
};

// The stars hovered at `x` over stars spanning [left, right]: 1..5, the
// right edge itself counting 5; 0 outside.
int rating_hover(int x, int left, int right);

// A bar 3 pixels wide (9 x 9), not drawn when its entry breaks the line.
class divider_control final : public ui::ui_element_view {
public:
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element&, const ui::measure_context&, int, int) override { return {9, 9}; }
};

// One line of a selection summary.
struct summary_line {
    int icon = 0;
    std::string label;
    std::string count;
    std::string size;
};

// The lines of `summary`: folders, photos, videos, audio, other, each only
// with a count above 0, sizes formatted (folders have none).
std::vector<summary_line> summary_lines(const item_summary& summary);

// The table of a selection's counts per kind: icon, count, label, size.
class summary_control final : public ui::ui_element_view {
public:
    explicit summary_control(const item_summary& summary) : m_lines(summary_lines(summary)) {}
    void draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c) override;
    pix::sizei measure(const ui::ui_element& element, const ui::measure_context& context, int width,
                       int max_side) override;
    const std::vector<summary_line>& lines() const { return m_lines; }

private:
    std::vector<summary_line> m_lines;
    int m_line_height = 0;
    int m_count_column = 0;
    int m_label_column = 0;
    int m_size_column = 0;
};

}  // namespace te
