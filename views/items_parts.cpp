/*
 * Paints the small pieces of a thumbnail grid on a canvas the caller passes in, and works out the
 * rectangles for placing and sampling pictures. Nothing is kept between calls: fades, marks and
 * scroll position arrive as arguments, and what is drawn later lies on top. Measuring and drawing
 * badges both go through collect_badges and block_size, so the room reserved matches the room
 * painted. Packed theme colours become canvas floats in canvas_colour, which the fills, text and
 * icons share.
 */
#include "views/items_parts.h"

#include "foundation/arithmetic.h"
#include "render/canvas.h"
#include "render/icon_numbers.h"
#include "render/paint_helpers.h"
#include "views/items_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace te {
namespace {

constexpr int badge_font = 1;
constexpr int badge_measure_width = 64;
constexpr int badge_padding = 8;
constexpr int shadow_extent = 8;
constexpr ui::colorref items_parts_white = 0xFFFFFF;

// One count badge; collect_badges sets the text and slot first and fills in size once the text is
// measured.
struct badge {
    std::string text;
    int colour_slot = 0;
    pix::sizei size;
};

// The badges that show, sidecar first, measured.
int collect_badges(render::canvas& canvas, int duplicates, int sidecars, const marker_settings& markers,
                   badge (&out)[2])
{
    int n = 0;
    // The two tests here must stay in step with shows_count_badges. One sidecar shows "2", because
    // the number is sidecars + 1, while duplicates are shown as given and so start at 2 as well.
    if (sidecars > 0 && markers.sidecars)
        out[n++] = {std::to_string(sidecars + 1), items_colour::green, {}};
    if (duplicates > 1 && markers.duplicates)
        out[n++] = {std::to_string(duplicates), items_colour::red, {}};
    for (int i = 0; i < n; ++i) {
        const pix::sizei text = canvas.measure_text(out[i].text, {badge_measure_width, 0}, badge_font, 1);
        out[i].size = {text.cx + badge_padding, text.cy};
    }
    return n;
}

// The block the badges make side by side.
pix::sizei block_size(const badge (&badges)[2], int n)
{
    pix::sizei total;
    for (int i = 0; i < n; ++i) {
        // Widths add up and the height is the tallest, as the badges stand in a row without gaps.
        total.cx += badges[i].size.cx;
        total.cy = std::max(total.cy, badges[i].size.cy);
    }
    return total;
}

}  // namespace

render::color canvas_colour(ui::colorref c, int opacity)
{
    // Red sits in the lowest byte: 0x0000FF becomes red 1.0 with green and blue 0.
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(opacity) / 255.0f};
}

render::color theme_colour(int slot, int opacity)
{
    return canvas_colour(ui::theme_color(slot), opacity);
}

void fill_shaded(render::canvas& canvas, const pix::recti& r, ui::colorref c, int opacity)
{
    canvas.draw_shaded_rect(r, canvas_colour(c, opacity));
}

bool overlaps(const pix::recti& a, const pix::recti& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool shows_count_badges(int duplicates, int sidecars, const marker_settings& markers)
{
    return (duplicates > 1 && markers.duplicates) || (sidecars > 0 && markers.sidecars);
}

pix::sizei measure_count_badges(render::canvas& canvas, int duplicates, int sidecars, const marker_settings& markers)
{
    badge badges[2];
    const int n = collect_badges(canvas, duplicates, sidecars, markers, badges);
    return block_size(badges, n);
}

void draw_count_badges(render::canvas& canvas, int duplicates, int sidecars, const pix::recti& r, int opacity,
                       const marker_settings& markers)
{
    badge badges[2];
    const int n = collect_badges(canvas, duplicates, sidecars, markers, badges);
    const pix::sizei total = block_size(badges, n);
    // Centring has no effect across when r is exactly as wide as the block, which is how
    // draw_count_badges_right calls this.
    int x = r.left + (r.width() - total.cx) / 2;
    const int top = r.top + (r.height() - total.cy) / 2;
    for (int i = 0; i < n; ++i) {
        // Each box takes the block's full height, so badges with numbers of different heights
        // still line up.
        const pix::recti box{x, top, x + badges[i].size.cx, top + total.cy};
        const render::color fill = theme_colour(badges[i].colour_slot, mul_div(opacity, 3, 5));
        canvas.fill_rect(box, fill, fill);
        canvas.draw_text(badges[i].text, box, badge_font, 2, theme_colour(items_colour::black, opacity));
        x = box.right;
    }
}

pix::recti draw_count_badges_right(render::canvas& canvas, int duplicates, int sidecars, const pix::recti& line, int opacity,
                              const marker_settings& markers)
{
    // Without this early return a line with no badges would still lose the 4 pixel gap below.
    if (!shows_count_badges(duplicates, sidecars, markers))
        return line;
    const pix::sizei badges = measure_count_badges(canvas, duplicates, sidecars, markers);
    const pix::recti at{line.right - badges.cx, line.top, line.right, line.bottom};
    draw_count_badges(canvas, duplicates, sidecars, at, opacity, markers);
    return {line.left, line.top, at.left - 4, line.bottom};
}

void draw_item_background(render::canvas& canvas, bool detail_row, const item_marks& marks, int opacity,
                          const pix::recti& r)
{
    const int o = mul_div(opacity, 14, 15);
    const ui::colorref grey = ui::theme_color(items_colour::grey);
    // Marked items turn from the accent to a lightened grey when the grid loses the keyboard
    // focus, so a selection stays visible.
    const ui::colorref marked =
        marks.view_focused ? ui::theme_color(items_colour::accent) : ui::add_to_channels(grey, 48);
    if (detail_row) {
        // Focus, drop target and selection win over hover; a row with none of these marks gets no
        // fill.
        if (marks.focused || marks.drop_target || marks.selected)
            fill_shaded(canvas, r, marked, o);
        else if (marks.hover)
            fill_shaded(canvas, r, ui::add_to_channels(grey, 32), o);
        return;
    }
    // Unlike in a detail row, focus alone does not give a cell the marked colour: it gets the
    // darkened grey, and the larger frame and shadow set it apart.
    const ui::colorref fill = marks.selected || marks.drop_target ? marked : ui::add_to_channels(grey, -48);
    if (marks.hover || marks.focused || marks.drop_target) {
        const pix::recti grown = r.grown(cell_frame);
        fill_shaded(canvas, grown, fill, o);
        canvas.draw_shadow(pix::quadd::of_rect(grown), shadow_extent, opacity, /*inner_edge=*/false);
    } else if (marks.selected) {
        fill_shaded(canvas, r.grown(4), fill, o);
    }
}

void draw_flag_marker(render::canvas& canvas, int flag, int x0, int y0, int opacity)
{
    if (flag != 1 && flag != 2)
        return;
    const int slot = flag == 1 ? items_colour::yellow : items_colour::red;
    // The fill is 18 pixels square, starting one pixel outside the icon's corner. Its opacity
    // stops at 180 while the icon follows the full opacity.
    fill_shaded(canvas, {x0 - 1, y0 - 1, x0 + 17, y0 + 17}, ui::theme_color(slot), std::min(opacity, 180));
    canvas.draw_icon(flag == 1 ? icon::flag_action : icon::remove, x0, y0, /*small=*/true,
                     theme_colour(items_colour::text, opacity));
}

pix::recti fit_picture(pix::sizei picture, const pix::recti& box, int text_height)
{
    if (picture.cx <= 0 || picture.cy <= 0)
        return {};
    // The scale uses the whole box; text_height only shifts the centre up. A 400x300 picture in a
    // 200x200 box with text_height 40 gets s = 0.5, so 200x150, with its top at (200 - 40 - 150) /
    // 2 = 5.
    const double s = std::min(static_cast<double>(box.height()) / picture.cy,
                              static_cast<double>(box.width()) / picture.cx);
    // Truncation could bring a very thin picture to 0: 1000x1 at s = 0.1 is 0.1 pixels high, and
    // is kept at 1.
    const int w = std::max(1, static_cast<int>(picture.cx * s));
    const int h = std::max(1, static_cast<int>(picture.cy * s));
    pix::recti r{(box.left + box.right - w) / 2, (box.top + box.bottom - text_height - h) / 2, 0, 0};
    r.right = r.left + w;
    r.bottom = r.top + h;
    // A tall picture can start above the box: 200x200 in the box above gives top -20, which this
    // step corrects.
    r = pix::recti::move_inside(r, box);
    return {std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
            std::min(r.bottom, box.bottom)};
}

pix::recti texture_source(pix::sizei texture_size, pix::sizei target)
{
    // An empty size would lead to a division by zero below, so the whole texture is returned.
    if (texture_size.cx <= 0 || texture_size.cy <= 0 || target.cx <= 0 || target.cy <= 0)
        return {0, 0, texture_size.cx, texture_size.cy};
    const double tw = texture_size.cx, th = texture_size.cy;
    const double k = 1.0 / std::min(target.cy / th, target.cx / tw);
    const double sw = target.cx * k, sh = target.cy * k;
    const int left = static_cast<int>((tw - sw) / 2);
    const int top = static_cast<int>((th - sh) / 3);
    return {left, top, left + static_cast<int>(sw), top + static_cast<int>(sh)};
}

std::optional<pix::recti> texel_for_pixel_source(pix::sizei texture_size, pix::sizei target, double ratio)
{
    const double w = target.cx * ratio, h = target.cy * ratio;
    // The target must cover whole device pixels: at ratio 1.5 a width of 100 gives 150 and passes,
    // 101 gives 151.5 and is refused.
    if (w != std::round(w) || h != std::round(h))
        return std::nullopt;
    const int cx = static_cast<int>(w), cy = static_cast<int>(h);
    const int spare_x = texture_size.cx - cx, spare_y = texture_size.cy - cy;
    // Rounded up, so ratio 1.5 allows 2 spare texels: for 150 device pixels, textures 150 to 152
    // wide are accepted.
    const int one_pixel = static_cast<int>(std::ceil(ratio));  // texels
    if (cx <= 0 || cy <= 0 || spare_x < 0 || spare_x > one_pixel || spare_y < 0 || spare_y > one_pixel)
        return std::nullopt;
    return pix::recti{0, 0, cx, cy};
}

void draw_scroll_strip(render::canvas& canvas, pix::sizei view, int content_height, int scroll_y,
                       std::span<const int> group_bottoms, const scroll_strip_state& state)
{
    const int W = view.cx, H = view.cy, C = content_height;
    // Past this point C is above H, so the divisions by C are sound and the thumb is shorter than
    // the strip.
    if (C <= H)
        return;
    // Content is scaled to the strip by H / C: with H = 500, C = 2000 and scroll_y = 1000 the
    // thumb starts at 250 and is 125 tall.
    const int thumb_top = mul_div(scroll_y, H, C);
    const int thumb_height = mul_div(H, H, C);
    // The pad is added at both ends, so even a thumb scaled down to 0 is drawn 20 pixels tall.
    const int pad = thumb_height < 20 ? 10 : 1;
    const ui::colorref thumb =
        ui::pick_state_color(state.over, state.dragging, ui::theme_color(items_colour::light_grey));
    const int thumb_opacity = mul_div(state.hover_fade, 3, 4);
    const bool wide = state.over || state.dragging;
    const int extra = wide ? 10 : 0;
    const ui::colorref black = ui::theme_color(items_colour::black);
    if (wide)
        fill_shaded(canvas, {W - 26, 0, W, H}, black, 136);
    else
        fill_shaded(canvas, {W - 14, 0, W, H}, black, 68);
    int start = 0;
    // The bottoms are content coordinates in ascending order, because each segment starts 2 pixels
    // below the end of the last one. They do not move with scroll_y.
    for (const int bottom : group_bottoms) {
        const int end = mul_div(bottom, H, C);
        fill_shaded(canvas, {W - extra - 14, start, W - 2, end}, items_parts_white, 51);
        start = end + 2;
    }
    // Drawn last so that the thumb lies over the ground and the segments.
    fill_shaded(canvas, {W - extra - 12, thumb_top - pad, W - 4, thumb_top + thumb_height + pad}, thumb,
                thumb_opacity);
}

void draw_splitter(render::canvas& canvas, int split, int height, bool over, bool captured, int hover_fade)
{
    if (!over && !captured)
        return;
    const ui::colorref colour = ui::pick_state_color(over, captured, ui::theme_color(items_colour::light_grey));
    const int opacity = mul_div(hover_fade, 3, 4);
    // A bar 16 pixels wide centred on the split and 8 short of each end: split 300 in a height of
    // 600 gives 292 to 308 across and 8 to 592 down.
    const pix::recti handle{split - 8, 8, split + 8, height - 8};
    canvas.draw_shadow(pix::quadd::of_rect(handle), shadow_extent, opacity, /*inner_edge=*/false);
    fill_shaded(canvas, handle, colour, opacity);
}

}  // namespace te
