// views/items_parts.h: the stateless drawing parts of the items grid (the
// painter, items_painter.h, draws a whole frame with them), each a few
// canvas operations at a rectangle given in screen pixels: shaded
// fills in theme colours, the count badges, an item's background, a
// thumbnail fitted into a cell, the flag marker, the scroll strip and the
// splitter handle. Opacities are 0..255 and reach the canvas as a / 255;
// "shaded" fills have a centre 1.1 times the colour and the colour at the
// edges. User-interface thread only.
#pragma once

#include "media/geometry.h"
#include "render/theme_colors.h"
#include "render/vertex.h"
#include "views/items_settings.h"

#include <cstdint>
#include <optional>
#include <span>

namespace render {
class canvas;
class texture;
}

namespace te {

// Theme colour slots the grid paints with.
namespace items_colour {
inline constexpr int yellow = 2;
inline constexpr int black = 4;
inline constexpr int red = 5;
inline constexpr int green = 6;
inline constexpr int light_grey = 9;
inline constexpr int accent = 10;
inline constexpr int grey = 11;
inline constexpr int light_text = 7;  // text on the dark ground of the view
inline constexpr int text = 14;       // text on grey bands and cells
}  // namespace items_colour

// `c` (0x00BBGGRR) with alpha opacity / 255.
render::color canvas_colour(ui::colorref c, int opacity);

// Theme colour `slot` as canvas_colour.
render::color theme_colour(int slot, int opacity);

// `r` filled shaded in `c` at `opacity`.
void fill_shaded(render::canvas& canvas, const pix::recti& r, ui::colorref c, int opacity);

// True when `a` and `b` share pixels (touching edges do not).
bool overlaps(const pix::recti& a, const pix::recti& b);

// True when a badge shows for `duplicates` and `sidecars`: duplicates
// above 1 or sidecars above 0, with the matching setting on.
bool shows_count_badges(int duplicates, int sidecars, const marker_settings& markers);

// The badges' block size: each badge is its number's width (font 1) + 8
// wide; the height is the tallest number. (0, 0) when none shows.
pix::sizei measure_count_badges(render::canvas& canvas, int duplicates, int sidecars, const marker_settings& markers);

// The badges centred as a block in `r`, the sidecar badge ("sidecars + 1",
// green) first, then the duplicate badge ("duplicates", red), filled at
// opacity * 3 / 5, numbers black at `opacity`.
void draw_count_badges(render::canvas& canvas, int duplicates, int sidecars, const pix::recti& r, int opacity,
                       const marker_settings& markers);

// The badges at the right end of the text line `line`, when any shows;
// returns the room left for the text (ending 4 pixels before them).
pix::recti draw_count_badges_right(render::canvas& canvas, int duplicates, int sidecars, const pix::recti& line, int opacity,
                              const marker_settings& markers);

// How an item is marked.
struct item_marks {
    bool hover = false;
    bool focused = false;
    bool drop_target = false;
    bool selected = false;
    bool view_focused = false;  // the grid has the keyboard focus
};

// The background of a detail row or a thumbnail cell `r` at `opacity`.
void draw_item_background(render::canvas& canvas, bool detail_row, const item_marks& marks, int opacity,
                          const pix::recti& r);

// The flag marker at the corner (x0, y0): flag 1 yellow with icon 19, flag
// 2 red with icon 13; nothing for 0.
void draw_flag_marker(render::canvas& canvas, int flag, int x0, int y0, int opacity);

// Where a picture of `picture` size goes in `box` less `text_height` at
// the bottom: scaled to fit, centred, moved inside `box` and clipped to it.
pix::recti fit_picture(pix::sizei picture, const pix::recti& box, int text_height);

// The part of a texture of `texture_size` drawn into `target` so that the
// aspect is kept: centred across, the spare height split one third above.
pix::recti texture_source(pix::sizei texture_size, pix::sizei target);

// The part of a texture of `texture_size` drawn texel for device pixel into
// `target` (logical pixels) at `ratio`, when the texture is as large as the
// target's device pixels or up to a logical pixel's texels larger across
// or down (the layout rounds the size a texture is made at, the fit
// truncates): its top left part, cutting the spare texels rather than
// squeezing the picture by them. None when it is smaller or larger still.
[[nodiscard]] std::optional<pix::recti> texel_for_pixel_source(pix::sizei texture_size, pix::sizei target, double ratio);

// The scroll strip at the right edge of a view of `view` size over content
// `content_height` tall scrolled to `scroll_y`, with one segment per group
// ending at each of `group_bottoms`. Nothing when the content fits.
struct scroll_strip_state {
    bool over = false;      // the pointer is over the strip
    bool dragging = false;  // the scroll tool holds the pointer
    int hover_fade = 255;
};
void draw_scroll_strip(render::canvas& canvas, pix::sizei view, int content_height, int scroll_y,
                       std::span<const int> group_bottoms, const scroll_strip_state& state);

// The splitter handle at x = `split` in a view `height` tall; nothing
// unless `over` or `captured`.
void draw_splitter(render::canvas& canvas, int split, int height, bool over, bool captured, int hover_fade);

}  // namespace te
