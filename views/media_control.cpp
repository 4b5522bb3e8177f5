// views/media_control.cpp: the media panel's content, placement, drawing,
// time texts, pointer and scrubbing.
#include "views/media_control.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "foundation/arithmetic.h"
#include "render/canvas.h"
#include "render/command_ids.h"
#include "render/text_layout.h"
#include "views/items_parts.h"
#include "views/info_lines.h"
#include "views/media_control_parts.h"
#include "views/media_panel_host.h"
#include "views/view_tooltip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace te {

namespace {

constexpr int narrowest = 224;  // a panel this wide or less shows nothing
constexpr int arrow_width = 48;
constexpr int arrow_height = 64;
constexpr int area_margin = 8;    // the panel keeps this far inside the area it is placed in
constexpr int icon_back = 3;
constexpr int icon_forward = 33;
// The scrubber's preview frames fit 160 x 160; the tooltip shows them whole.
constexpr int preview_side = 160;

QPoint qpoint(pix::pointi p)
{
    return {p.x, p.y};
}

// The right and bottom edges count as inside. Callers test for an empty rectangle first, so that a
// part which isn't placed can't be hit at its corner.
bool inside(const pix::recti& r, pix::pointi p)
{
    return ui::contains_inclusive(r, qpoint(p));
}

// Corners in order from the top left: top right, bottom right, bottom left.
pix::quadd arrow_quad(const pix::recti& r)
{
    const auto x0 = static_cast<double>(r.left), y0 = static_cast<double>(r.top);
    const auto x1 = static_cast<double>(r.right), y1 = static_cast<double>(r.bottom);
    pix::quadd q;
    q.p = {pix::pointd{x0, y0}, pix::pointd{x1, y0}, pix::pointd{x1, y1}, pix::pointd{x0, y1}};
    return q;
}

// Either stream is enough; this decides whether there is a scrubber and whether the time is
// followed.
bool media_open(const av_media_info& info)
{
    return info.has_audio || info.has_video;
}

}  // namespace

media_control::media_control(view_host_i& host, media_panel_host_i& panel) : view_control(host), m_panel(panel) {}

media_control::~media_control() = default;

std::string media_control::format_time(int seconds)
{
    char text[64];
    // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds: "01:02:05".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return text;
}

void media_control::set_description(std::string text)
{
    m_description = std::move(text);
}

// ---- Content.

void media_control::refresh()
{
    if (const std::shared_ptr<file_item> shown = m_panel.shown_item()) {
        // The lines are built first and the error read after them, so that the error has the last
        // word on the description.
        build_info_lines(*this, shown, m_host.shown_view());
        if (const std::string& error = m_panel.media_info().error; !error.empty())
            m_description = error;  // why it does not play, in place of its description
        // Forgetting the duration makes the next update_time write its text anew for the item now
        // shown, once its end rounds to something other than 0.
        m_duration_seconds = 0;
        m_duration_text.clear();
        return;
    }
    const item_set& selected = m_panel.selected_items();
    // With nothing to show the bounds are emptied too, which is what makes draw return at once.
    if (selected.folders.empty() && selected.files.empty()) {
        m_elements.entries.clear();
        m_description.clear();
        m_bounds = {};
        return;
    }
    build_summary();
}

void media_control::build_summary()
{
    m_elements.entries.clear();
    m_description.clear();
    const item_set& selected = m_panel.selected_items();
    // A deep summary is asked for only when folders alone are selected and the summary of each is
    // known. One file in the selection, or one folder not yet summed, makes it shallow.
    bool deep = !selected.folders.empty() && selected.files.empty();
    for (const auto& folder : selected.folders)
        deep = deep && folder->summary_known;
    const item_summary summary = selected.summary(deep);
    const int total = static_cast<int>(selected.folders.size() + selected.files.size());
    // Folders and files count alike: 2 folders and 3 files read "5".
    m_elements.add_text(std::to_string(total), 2, 1, ui::centre_line);
    m_elements.add(std::make_shared<divider_control>(), ui::centre_line);
    m_elements.add(std::make_shared<summary_control>(summary), ui::centre_line);
}

// ---- Placement.

media_control::arrangement media_control::arrange(const ui::measure_context& context, const pix::recti& r)
{
    // Only computes rectangles and returns them; the members that hold the placed ones are not
    // touched. That lets measure try an arrangement and place try two.
    arrangement out;
    out.rect = r;
    const int L = r.left, T = r.top, R = r.right;
    // The room comes back as it was, with no parts in it. Its rectangle need not be empty, which
    // is why draw tests the width again.
    if (R - L <= narrowest)
        return out;
    // A selection summary has no scrubber and no description, and is always one column. With 8
    // pixels around it, a list 100 tall in a room starting at 0 takes 8 to 108 and ends the panel
    // at 116.
    if (!m_panel.shown_item() && !m_elements.entries.empty()) {
        const pix::sizei list = m_layout.measure(m_elements, context, R - L - 16, 0, /*two_columns=*/false);
        out.element_area = {L + 8, T + 8, R - 8, T + 8 + list.cy};
        out.rect.bottom = out.element_area.bottom + 8;
        return out;
    }
    int y = T + 8;
    if (media_open(m_panel.media_info())) {
        // The room for the times comes from a fixed text, so the bar doesn't shift as the clock
        // runs. If that text is 60 wide, a panel from 0 to 400 has its bar from 72 to 328, and a
        // time fits on either side.
        const pix::sizei t = ui::measure_text("00:00:00", 0, 1, 200);
        out.scrubber = {L + 8 + t.cx + 4, y, R - 8 - t.cx - 4, y + std::max(20, t.cy)};
        y = out.scrubber.bottom + 4;
    }
    if (!m_elements.entries.empty()) {
        const int width = (R - 8) - (L + 8);
        const pix::sizei two = m_layout.measure(m_elements, context, width, 0, /*two_columns=*/true);
        const pix::sizei one = m_layout.measure(m_elements, context, width, 0, /*two_columns=*/false);
        // Two columns must be strictly shorter; on a tie the list stays in one.
        out.two_columns = two.cy < one.cy;
        const int height = out.two_columns ? two.cy : one.cy;
        out.element_area = {L + 8, y, R - 8, y + height};
        y = out.element_area.bottom;
    }
    if (!m_description.empty()) {
        const pix::sizei text = ui::measure_text(m_description, 0, 4, (R - 8) - (L + 8));
        // The 16 extra pixels are the gap that draw leaves above the text. Text 40 tall at y = 100
        // gets 100 to 156 and is drawn from 116.
        out.description = {L + 8, y, R - 8, y + text.cy + 16};
        y = out.description.bottom;
    }
    out.rect.bottom = y + 8;
    return out;
}

pix::sizei media_control::measure(const ui::measure_context& context, pix::sizei available)
{
    // The extra 1000 pixels are only room to arrange in; the content sets the real bottom. Content
    // 400 tall with 600 available is reported as 300, and place deals with the remainder.
    const arrangement a = arrange(context, {0, 0, available.cx, available.cy + 1000});
    return {available.cx, std::min(a.rect.height(), available.cy / 2)};
}

void media_control::place(const ui::measure_context& context, const pix::recti& panel, const pix::recti& side)
{
    // Everything is cleared first, so that after the early return below neither the arrows nor the
    // bar of an earlier placement can be drawn or hit.
    m_bounds = m_hover = m_scrubber = m_element_area = m_description_rect = {};
    m_back_arrow = m_forward_arrow = {};
    if (m_panel.shown_item() == nullptr && m_elements.entries.empty())
        return;
    arrangement a = arrange(context, {panel.left, panel.top, panel.right, panel.bottom + 1000});
    // Measured at most half the area tall, a panel with a long title on a
    // small window arranges taller: it moves up over the pictures so that
    // its last lines stay inside the area instead of being cut off.
    const int floor = side.bottom - area_margin;
    if (panel.width() > narrowest && a.rect.bottom > floor) {
        // The panel moves up by what it overshoots, but not above the area's top margin. With the
        // floor at 592, a panel at 400 that ends at 650 moves up 58, to 342. It is then arranged
        // again, because the rectangles are absolute.
        const int top = std::max(side.top + area_margin, panel.top - (a.rect.bottom - floor));
        a = arrange(context, {panel.left, top, panel.right, top + panel.height() + 1000});
    }
    m_bounds = a.rect;
    m_scrubber = a.scrubber;
    m_element_area = a.element_area;
    m_description_rect = a.description;
    // The column choice is the one the height was measured with; another would not fit the element
    // area.
    if (!m_elements.entries.empty() && !m_element_area.is_empty())
        m_layout.layout(m_elements, context, m_element_area, 0, a.two_columns);
    // The arrows stand at mid-height of the area, or end at the panel's top if that is higher. In
    // an area from 0 to 600, a panel at 500 leaves them at 268, and one at 300 lifts them to 236.
    const int e = std::min(m_bounds.top - arrow_height, (side.top + side.bottom) / 2 - arrow_height / 2);
    m_back_arrow = {side.left, e, side.left + arrow_width, e + arrow_height};
    m_forward_arrow = {side.right - arrow_width, e, side.right, e + arrow_height};
    // Comes last because the marker's position depends on the bar's new width.
    update_time();
}

// ---- Time.

void media_control::update_time()
{
    const av_media_info& info = m_panel.media_info();
    if (!media_open(info))
        return;
    const double start = info.start;
    const double end = info.end;
    // The clock runs on past the end while a slow picture catches up with
    // it; the time shown stops at the end.
    const double t = std::min(m_held_seconds >= 0 ? m_held_seconds : m_panel.media_time(), end);
    // At least one second, so that media with no length doesn't divide by zero.
    const double span = std::max(end - start, 1.0);
    // Whole pixels, truncated; a millionth of a pixel added first, so that
    // a time taken from a pixel (the held bar) maps back to that pixel and
    // not, through the rounding of the division, to the one before it.
    const int position = static_cast<int>((m_scrubber.right - m_scrubber.left) * (t - start) / span + 1e-6);
    // The duration is rounded while the running time is truncated: an end at 61.6 reads
    // "00:01:02", and a clock at 61.6 reads "00:01:01".
    const int d = std::isnan(end) ? 0 : static_cast<int>(std::lround(end));
    if (d != m_duration_seconds) {
        m_duration_seconds = d;
        m_duration_text = format_time(d);
    }
    bool repaint = false;
    // A call that moves neither the marker's pixel nor the shown second asks for no repaint, so
    // this can be called often.
    if (position != m_scrubber_position) {
        m_scrubber_position = position;
        repaint = true;
    }
    const int s = static_cast<int>(t);
    if (s != m_position_seconds) {
        m_position_seconds = s;
        m_position_text = format_time(s);
        repaint = true;
    }
    if (repaint)
        m_host.request_repaint();
}

// ---- Drawing.

void media_control::draw(render::canvas& target, bool dark, bool has_display)
{
    if (!has_display || m_bounds.is_empty() || m_bounds.width() <= narrowest)
        return;
    const int items_fade = m_host.fade(view_fade::items);
    // In shown view 1 the panel fades with the items alone; elsewhere it is no stronger than the
    // controls. The highlight is capped by the panel: with items 255, controls 100 and hover 255,
    // both values are 100.
    const int a = m_host.shown_view() == 1 ? items_fade : std::min(items_fade, m_host.fade(view_fade::controls));
    const int ha = std::min(m_host.fade(view_fade::hover), a);
    const int text_slot = dark ? 7 : 8;
    const int panel_slot = dark ? 13 : 11;
    const int highlight_slot = dark ? 1 : 9;
    const render::color text = theme_colour(text_slot, a);

    // The background takes two thirds of the panel's strength, so 255 gives 170. It and the
    // highlight are drawn first, to lie under the content.
    target.draw_shaded_rect(m_bounds.grown(1), theme_colour(panel_slot, mul_div(a, 2, 3)));
    if (!m_hover.is_empty())
        target.draw_shaded_rect(m_hover.grown(2), theme_colour(highlight_slot, mul_div(ha, 3, 4)));

    // Arrows away from the pointer show at half strength, 127 at most, and fade with the controls
    // in every view.
    const int idle = std::min(items_fade, m_host.fade(view_fade::controls)) / 2;
    for (const bool back : {true, false}) {
        const pix::recti& arrow = back ? m_back_arrow : m_forward_arrow;
        if (arrow.is_empty())
            continue;
        // `m_hover` is a copy of the rectangle under the pointer, so comparing rectangles tells
        // which part is highlighted.
        const bool hovered = m_hover == arrow;
        const int o = hovered ? ha : idle;
        if (hovered)
            target.draw_shadow(arrow_quad(arrow), 8, o, /*inner_edge=*/false);
        const int middle = (arrow.top + arrow.bottom) / 2;
        target.draw_icon(back ? icon_back : icon_forward, back ? arrow.left + 8 : arrow.right - 40, middle - 16,
                         /*small=*/false, theme_colour(text_slot, o));
    }

    if (!m_description.empty() && !m_description_rect.is_empty()) {
        // The shade starts 8 pixels into the description and spans the whole panel down to its
        // bottom, wider than the text itself.
        target.draw_shaded_rect({m_bounds.left, m_description_rect.top + 8, m_bounds.right, m_bounds.bottom},
                                theme_colour(11, mul_div(a, 1, 3)));
        target.draw_text(m_description,
                         {m_description_rect.left, m_description_rect.top + 16, m_description_rect.right,
                          m_description_rect.bottom},
                         0, 4, text);
    }
    if (!m_element_area.is_empty())
        ui::draw_elements(m_elements, target, QPoint(0, 0), text);

    if (m_scrubber.is_empty())
        return;
    pix::recti track = m_scrubber;
    // The bar is drawn 3 pixels thinner at top and bottom until the pointer is on it: 14 of 20
    // pixels. Only the drawing changes; hits and the time texts use the full rectangle.
    if (m_hover != m_scrubber) {
        track.top += 3;
        track.bottom -= 3;
    }
    target.draw_shaded_rect(track, canvas_colour(ui::add_to_channels(ui::theme_color(11), -64), a));
    const int room = track.width() - 2;
    // The fill stays inside the one-pixel frame: a track 256 wide allows at most 254. The test on
    // `room` is needed because std::clamp requires its lower bound not to exceed the upper one.
    const int p = room > 0 ? std::clamp(m_scrubber_position, 0, room) : 0;
    target.draw_shaded_rect({track.left + 1, track.top + 1, track.left + p, track.bottom - 1}, theme_colour(10, a));
    target.draw_text(m_position_text, {m_bounds.left + 8, m_scrubber.top, m_scrubber.left, m_scrubber.bottom}, 0, 2,
                     text);
    target.draw_text(m_duration_text, {m_scrubber.right, m_scrubber.top, m_bounds.right - 8, m_scrubber.bottom}, 0, 2,
                     text);
}

// ---- Tooltips.

void media_control::tooltip_at(view_tooltip& tip, pix::pointi p)
{
    // The arrows are asked first, then the elements, then the bar; the first that holds the point
    // decides.
    for (const bool back : {true, false}) {
        const pix::recti& arrow = back ? m_back_arrow : m_forward_arrow;
        if (!arrow.is_empty() && inside(arrow, p)) {
            m_panel.command_tooltip(tip.elements, back ? command_id::previous_item : command_id::next_item);
            tip.anchor = tip.hot = arrow;
            return;
        }
    }
    if (!m_element_area.is_empty() && inside(m_element_area, p)) {
        for (ui::ui_element& e : m_elements.entries) {
            if (!e.tooltip || !ui::contains_inclusive(e.bounds, qpoint(p)))
                continue;
            // The element's callback is given a copy, so the bounds set by the layout stay as they
            // are.
            pix::recti anchor = e.bounds;
            e.tooltip(tip.elements, anchor);
            tip.anchor = tip.hot = anchor;
            return;
        }
        // Inside the element area the search ends here, even when no element there has a tooltip.
        return;
    }
    if (!m_scrubber.is_empty() && inside(m_scrubber, p))
        scrubber_tooltip(tip, p);
}

void media_control::scrubber_tooltip(view_tooltip& tip, pix::pointi p)
{
    const pix::surface& frame = m_panel.preview_frame();
    // Nothing is shown until there is a valid frame, or when the bar is neither hovered for a
    // preview nor held.
    if (!frame.is_valid() || !(m_hover_preview || m_scrubbing))
        return;
    // A drag may leave the bar sideways; the balloon then stays at the bar's nearer end.
    const int x = m_scrubber.is_empty() ? m_scrubber.left : std::clamp(p.x, m_scrubber.left, m_scrubber.right);
    tip.elements.add_surface(frame, 0, preview_side);
    tip.elements.add_text(format_time(static_cast<int>(m_preview_seconds)), 0, 1, ui::new_line | ui::centre_line);
    tip.anchor = m_scrubber;
    tip.hot = {x, m_scrubber.top, x + 1, m_scrubber.bottom};
    tip.offset = m_last_preview_offset;
}

// ---- Pointer.

pix::recti media_control::part_under(pix::pointi p) const
{
    for (const pix::recti* r : {&m_scrubber, &m_back_arrow, &m_forward_arrow})
        if (!r->is_empty() && inside(*r, p))
            return *r;
    return {};
}

void media_control::hover(pix::pointi p, bool taken)
{
    bool repaint = false;
    // `taken` means that something above the panel has the pointer, so no part is looked up and a
    // highlight goes.
    if (taken) {
        repaint = !m_hover.is_empty();
        m_hover = {};
    } else {
        pix::recti under = part_under(p);
        // The elements are asked only when neither the bar nor an arrow holds the point, and only
        // a clickable element becomes the highlight.
        if (under.is_empty() && !m_element_area.is_empty()) {
            if (m_elements.hover(qpoint(p)))
                repaint = true;
            for (const ui::ui_element& e : m_elements.entries)
                if (e.on_click && ui::contains_inclusive(e.bounds, qpoint(p))) {
                    under = e.bounds;
                    break;
                }
        }
        if (under != m_hover) {
            m_hover = under;
            repaint = true;
            m_host.aim_fade(view_fade::hover, 255);
        }
        // Audio gets the bar's highlight but no preview, as it has no frames to show.
        if (!m_scrubber.is_empty() && inside(m_scrubber, p) && m_panel.media_info().has_video) {
            m_hover_preview = true;
            preview_at(p.x);
        } else if (m_hover_preview) {
            // The flag makes sure that the decoder is released once on leaving the bar, not on
            // every later move.
            m_hover_preview = false;
            m_panel.release_preview_decoder();
            repaint = true;
        }
    }
    if (repaint)
        m_host.request_repaint();
}

// The scrubber bar isn't included: presses on it go through scrubber_tool, not through click.
bool media_control::hit_test(pix::pointi p) const
{
    if (!m_element_area.is_empty() && inside(m_element_area, p) && m_elements.can_click(qpoint(p)))
        return true;
    return (!m_back_arrow.is_empty() && inside(m_back_arrow, p)) ||
           (!m_forward_arrow.is_empty() && inside(m_forward_arrow, p));
}

void media_control::click(pix::pointi p)
{
    for (const bool back : {true, false}) {
        const pix::recti& arrow = back ? m_back_arrow : m_forward_arrow;
        if (arrow.is_empty() || !inside(arrow, p))
            continue;
        const std::shared_ptr<drawable_item> focus = m_panel.focused_item();
        // With no further item in that direction the selection stays as it is. The click still
        // counts as the arrow's and doesn't reach the elements.
        if (auto next = m_panel.next_item(focus.get(), /*forward=*/!back))
            m_panel.select(next);
        m_host.request_repaint();
        return;
    }
    if (!m_element_area.is_empty() && inside(m_element_area, p))
        m_elements.click(qpoint(p));
}

// ---- Scrubbing.

void media_control::scrub(int x, bool preview)
{
    const int L = m_scrubber.left;
    const int W = m_scrubber.right - L;
    // The offset is held between 0 and the bar's width, and less than 5 pixels snaps to the start.
    // On a bar from 72, 256 wide, with media from 0 to 200 seconds, x = 76 seeks to 0, x = 200 to
    // 100 and x = 400 to 200.
    int f = (W < 1 || x < L) ? 0 : std::min(W, x - L);
    if (f < 5)
        f = 0;
    const av_media_info& info = m_panel.media_info();
    const double position = info.start + f * (info.end - info.start) / std::max(W, 1);
    m_panel.seek(position, preview);
    // Set before update_time, which reads it to choose between the pointer's time and the clock.
    m_held_seconds = preview ? position : -1;
    update_time();
    // The snapped offset is passed on rather than `x`, so that the picture matches the time
    // sought.
    if (preview)
        preview_at(L + f);
}

void media_control::preview_at(int x)
{
    // The inner std::max keeps the clamp's bounds in order even if the bar's right edge lies left
    // of its left one.
    const int o = std::clamp(x, m_scrubber.left, std::max(m_scrubber.left, m_scrubber.right)) - m_scrubber.left;
    // Moves that stay on the same pixel column, such as straight up or down, don't ask for the
    // frame again.
    if (o == m_last_preview_offset)
        return;
    m_last_preview_offset = o;
    const int width = m_scrubber.width();
    const av_media_info& info = m_panel.media_info();
    // Offset 64 on a bar 256 wide, with media from 0 to 200 seconds, is second 50. This is kept
    // for the tooltip's text before the frame arrives.
    m_preview_seconds = info.start + (width > 0 ? o * (info.end - info.start) / width : 0.0);
    // The callback holds `this`, so it must not run once the control is gone. While the bar is
    // held it also renews the balloon, since the frame may arrive when the pointer is still.
    m_panel.request_preview(o, width, [this] {
        update_time();
        m_host.request_repaint();
        if (m_scrubbing)
            m_panel.tooltip_changed();
    });
}

void media_control::scrubber::begin(pix::pointi p, key_state keys)
{
    view_tool::begin(p, keys);
    // Set before scrub, because the preview it asks for reads the flag when the frame arrives.
    m_owner.m_scrubbing = true;
    m_owner.scrub(p.x, /*preview=*/true);
}

void media_control::scrubber::drag(pix::pointi p)
{
    m_current = p;
    m_owner.scrub(p.x, /*preview=*/true);
}

void media_control::scrubber::end(pix::pointi p, key_state)
{
    // The flag is dropped first; the last seek then runs without a preview, which also hands the
    // bar back to the clock.
    m_owner.m_scrubbing = false;
    m_owner.scrub(p.x, /*preview=*/false);
    m_owner.m_panel.tooltip_changed();  // the drag's balloon goes
}

// Unlike end, this makes no further seek: the media stays where the drag last took it.
void media_control::scrubber::cancel()
{
    m_owner.m_scrubbing = false;
    m_owner.m_held_seconds = -1;  // the clock leads the bar again
    m_owner.m_panel.tooltip_changed();
}

}  // namespace te
