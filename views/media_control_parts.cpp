// views/media_control_parts.cpp: the media panel's owner-drawn parts.
#include "views/media_control_parts.h"

#include "catalogue/file_item.h"
#include "foundation/arithmetic.h"
#include "metadata/property_format.h"
#include "render/canvas.h"
#include "render/text_layout.h"
#include "views/items_parts.h"
#include "views/media_panel_host.h"

#include <algorithm>
#include <string>

namespace te {

namespace {

// Draws and measures the small parts of the media panel, with their arithmetic kept in free
// functions that need neither host nor canvas. A draw shifts the element's layout bounds by the
// given offset and takes its opacity from the alpha of the colour passed in. Two parts carry state
// between calls: the stars keep the count that hover found for the next draw, and the summary
// keeps the column widths and line height that measure works out. The summary therefore has to be
// measured before it is drawn.
constexpr int icon_pause = 42;
constexpr int icon_play = 45;
constexpr int icon_flag = 19;
constexpr int icon_delete = 13;
constexpr int icon_star_empty = 67;
constexpr int icon_star_full = 68;

pix::recti moved(const pix::recti& r, QPoint offset)
{
    return {r.left + offset.x(), r.top + offset.y(), r.right + offset.x(), r.bottom + offset.y()};
}

// Each channel is capped at 1, so 0.9 times 1.2 becomes 1, not 1.08. The alpha is set as given,
// not multiplied.
render::color scaled(const render::color& c, float factor, float alpha)
{
    return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor), std::min(1.0f, c.b * factor), alpha};
}

}  // namespace

// ---- Play.

int slideshow_progress(int ticks, int delay_seconds)
{
    if (delay_seconds <= 0)
        return 1000;
    // The product needs 64 bits: ticks times 1000 leaves a 32-bit int after about 2.1 million
    // ticks. With a 3 second delay, 12 ticks give 12000 / 24 = 500.
    return std::min(1000, static_cast<int>(static_cast<std::int64_t>(ticks) * 1000 / (delay_seconds * 8)));
}

bool shows_pause(bool slideshow, bool media_open, bool media_plays)
{
    return media_open ? media_plays : slideshow;
}

void play_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c)
{
    const pix::recti b = moved(element.bounds, offset);
    const int alpha = static_cast<int>(c.a * 255.0f + 0.5f);
    const te::av_media_info& info = m_host.media_info();
    const bool playing = shows_pause(m_host.slideshow(), info.has_audio || info.has_video, m_host.media_plays());
    if (m_host.slideshow() && !m_host.media_plays()) {
        const pix::recti strip{b.left, b.bottom - 16, b.right, b.bottom};
        target.draw_shaded_rect(strip, theme_colour(11, mul_div(alpha, 7, 10)));
        const int p = slideshow_progress(m_host.slideshow_ticks(), m_host.slideshow_delay());
        // The filled part stays 2 pixels inside the strip at each end: in a part 32 pixels wide,
        // 500 thousandths fill 14 of 28 pixels.
        const pix::recti done{b.left + 2, b.bottom - 14, b.left + 2 + mul_div(p, b.width() - 4, 1000), b.bottom - 2};
        target.draw_shaded_rect(done, theme_colour(10, alpha));
    }
    target.draw_icon(playing ? icon_pause : icon_play, (b.left + b.right) / 2 - 16, (b.top + b.bottom) / 2 - 16,
                     /*small=*/false, c);
}

// ---- Flag.

int next_flag(int flag)
{
    // Any value other than 0 and 1, not just 2, goes back to 0.
    return flag == 0 ? 1 : flag == 1 ? 2 : 0;
}

void flag_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset, const render::color& c)
{
    const std::shared_ptr<file_item> shown = m_host.shown_item();
    if (!shown)
        return;
    const pix::recti b = moved(element.bounds, offset);
    const int alpha = static_cast<int>(c.a * 255.0f + 0.5f);
    render::color icon_colour = c;
    int icon = icon_flag;
    if (shown->flag == 0) {
        icon_colour.a = c.a / 4;
    } else {
        // The backing has to come before the icon. Colour 5 serves each value but 0 and 1, while
        // the icon changes for 2 alone.
        target.draw_shaded_rect(b.grown(1), theme_colour(shown->flag == 1 ? 2 : 5, alpha));
        if (shown->flag == 2)
            icon = icon_delete;
    }
    target.draw_icon(icon, (b.left + b.right) / 2 - 8, (b.top + b.bottom) / 2 - 8, /*small=*/true, icon_colour);
}

// ---- Duplicates.

void duplicate_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset,
                             const render::color& c)
{
    const std::shared_ptr<file_item> shown = m_host.shown_item();
    if (!shown)
        return;
    const int d = shown->duplicates;
    const int s = shown->sidecar_count();
    // These limits have to match those in measure, or a badge would be drawn without room for it.
    if (d <= 1 && s <= 0)
        return;
    draw_count_badges(target, d, s, moved(element.bounds, offset), static_cast<int>(c.a * 255.0f + 0.5f),
                      m_host.markers());
}

pix::sizei duplicate_control::measure(const ui::ui_element&, const ui::measure_context&, int, int)
{
    const std::shared_ptr<file_item> shown = m_host.shown_item();
    if (!shown)
        return {0, 0};
    const marker_settings markers = m_host.markers();
    pix::sizei out{0, 0};
    // Badges sit side by side, so widths add up and the height is the tallest one's. Numbers 6 and
    // 12 pixels wide need 14 + 20 = 34.
    auto add = [&out](int number) {
        const pix::sizei text = ui::measure_text(std::to_string(number), 1, 1, 200);
        out.cx += text.cx + 8;
        out.cy = std::max(out.cy, text.cy);
    };
    const int s = shown->sidecar_count();
    if (s > 0 && markers.sidecars)
        add(s + 1);
    if (shown->duplicates > 1 && markers.duplicates)
        add(shown->duplicates);
    return out;
}

// ---- Rating.

int rating_hover(int x, int left, int right)
{
    if (x < left || x > right)
        return 0;
    // One star is a fifth of the span, but at least 1 pixel, so a span under 5 doesn't divide by
    // zero. From 0 to 80 the step is 16: x = 16 gives 2, and x = 80 gives 6, capped to 5.
    return std::min(5, (x - left) / std::max(1, (right - left) / 5) + 1);
}

void rating_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset,
                          const render::color& c)
{
    const pix::recti b = moved(element.bounds, offset);
    const int r = m_host.selected_rating();
    // Hovering changes only the alpha; full or empty follows the rating. With rating 2 and 4
    // hovered, two full and two empty stars are bright and the fifth is dim.
    const int lit = m_hovered > 0 ? m_hovered : r;
    for (int i = 0; i < 5; ++i) {
        render::color star = c;
        if (i >= lit)
            star.a = c.a / 3;
        target.draw_icon(i < r ? icon_star_full : icon_star_empty, b.left + 15 * i, b.top, /*small=*/true, star);
    }
}

std::optional<pix::recti> rating_control::hover(const ui::ui_element& element, QPoint point)
{
    const pix::recti& b = element.bounds;
    const bool inside = ui::contains_inclusive(b, point);
    const int h = inside ? rating_hover(point.x(), b.left, b.right) : 0;
    // Compared before the member is overwritten. The first call after the pointer has left drops
    // the count to 0 and still returns the area, so the highlight can be cleared; later calls
    // outside return nothing.
    const bool changed = h != m_hovered;
    m_hovered = h;
    if (inside || changed)
        return b.grown(2);
    return std::nullopt;
}

// ---- Divider.

void divider_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset,
                           const render::color& c)
{
    if ((element.flags & ui::break_after) != 0)
        return;
    const pix::recti b = moved(element.bounds, offset);
    const int centre = (b.left + b.right) / 2;
    // The bar spans the line, centred on the element: bounds from 20 to 29 have their middle at
    // 24, so a line height of 30 draws from 9 to 39.
    const int height = element.line_height > 0 ? element.line_height : b.height();
    const int top = (b.top + b.bottom) / 2 - height / 2;
    const render::color bar = scaled(c, 1.1f, c.a);
    target.fill_rect({centre - 1, top, centre + 2, top + height}, bar, bar);
}

// ---- Summary.

std::vector<summary_line> summary_lines(const item_summary& s)
{
    std::vector<summary_line> lines;
    // The calls below set the row order. An unsized row leaves the zeroed buffer alone and gets an
    // empty size.
    auto add = [&lines](int icon, const char* label, int count, std::uint64_t bytes, bool sized) {
        if (count <= 0)
            return;
        char size[64] = {};
        if (sized)
            prop::format_size(bytes, size, sizeof size, /*approximate=*/false);
        lines.push_back({icon, label, std::to_string(count), size});
    };
    add(21, "folders", s.folders, 0, false);
    add(44, "photos", s.photos, s.photo_bytes, true);
    add(74, "videos", s.videos, s.video_bytes, true);
    add(1, "audio", s.audio, s.audio_bytes, true);
    add(16, "other", s.others, s.other_bytes, true);
    return lines;
}

pix::sizei summary_control::measure(const ui::ui_element&, const ui::measure_context&, int, int)
{
    m_line_height = ui::measure_text("0", 0, 1, 100).cy + 2;
    // Reset first, so that the columns can shrink when measured again.
    m_count_column = m_label_column = m_size_column = 0;
    for (const summary_line& line : m_lines) {
        m_count_column = std::max(m_count_column, 20 + ui::measure_text(line.count, 0, 1, 100).cx);
        m_label_column = std::max(m_label_column, 4 + ui::measure_text(line.label, 0, 1, 100).cx);
        m_size_column = std::max(m_size_column, 4 + ui::measure_text(line.size, 0, 1, 100).cx);
    }
    return {m_count_column + m_label_column + m_size_column, m_line_height * static_cast<int>(m_lines.size())};
}

void summary_control::draw(const ui::ui_element& element, render::canvas& target, QPoint offset,
                           const render::color& c)
{
    const pix::recti b = moved(element.bounds, offset);
    // Rows end at the bottom edge, so spare height is left above them: three rows of 18 with the
    // bottom at 100 start at 46.
    int top = b.bottom - m_line_height * static_cast<int>(m_lines.size());
    const render::color label = scaled(c, 1.2f, c.a);
    for (const summary_line& line : m_lines) {
        const int middle = top + m_line_height / 2;
        target.draw_icon(line.icon, b.left + 10 - 8, middle - 8, /*small=*/true, c);
        target.draw_text(line.count, {b.left + 20, top, b.left + m_count_column, top + m_line_height}, 0, 3, c);
        target.draw_text(line.label,
                         {b.left + m_count_column + 4, top, b.left + m_count_column + m_label_column,
                          top + m_line_height},
                         0, 1, label);
        target.draw_text(line.size,
                         {b.left + m_count_column + m_label_column + 8, top,
                          b.left + m_count_column + m_label_column + m_size_column + 4, top + m_line_height},
                         0, 3, c);
        top += m_line_height;
    }
}

}  // namespace te
