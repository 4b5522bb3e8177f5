// views/display_arrangement.h: where the pictures of the media display go
// inside the area a view gives them: one picture fitted and centred (or,
// while zooming, at full size around the zoom point), two as a pair side
// by side or one above the other, three to five as a strip beside or
// under the first, more as a grid of columns. Pure arithmetic over sizes;
// every division truncates toward zero and scaling by a ratio rounds
// (te::mul_div). Any thread.
#pragma once

#include "media/geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace te {

struct element_services;
struct texture_state;

// Rectangles, one per picture in the display's order, and the area they
// cover (the sum of width x height).
struct arrangement {
    std::vector<pix::recti> rects;
    std::int64_t area = 0;
};

// Two pictures of sizes `s1` and `s2` in `r` (each enlarged to fill only
// when its flag is set): side by side, 8 pixels apart and centred, unless
// one above the other covers strictly more.
arrangement arrange_pair(pix::sizei s1, bool e1, pix::sizei s2, bool e2, const pix::recti& r);

// The first picture beside (or above) a column (or row) of the others,
// whichever covers more; the first picture is enlarged only with
// `scale_up`.
arrangement arrange_strip(std::span<const pix::sizei> sizes, const pix::recti& r, bool scale_up);

// At most 64 pictures in columns of at most 250 pixels, the first picture
// spanning two or three columns, the others tallest shapes first, each in
// the lowest column; the column count that fits the height and covers the
// most wins; centred in `r`.
arrangement arrange_grid(std::span<const pix::sizei> sizes, const pix::recti& r);

// How a display is fitted.
struct display_fit {
    bool scale_up = false;   // small pictures grow to fill
    bool zooming = false;    // one picture shown at full size
    pix::pointi zoom_point;       // its offset from the view's centre while zooming
    pix::sizei view;              // the view's size
};

// The display of `sizes` in the content rectangle `content`: one picture
// fitted (or placed at full size while zooming), two as a pair, three or
// four as a strip, five as the strip or the grid (the grid when it covers
// more), six and more as the grid. An empty arrangement for no pictures.
arrangement arrange_display(std::span<const pix::sizei> sizes, const pix::recti& content, const display_fit& fit);

// The sizes the elements are arranged by: each one's full size, turned for
// orientations 5-8 while `show_rotated`; a placeholder without one takes
// its picture's size.
std::vector<pix::sizei> display_sizes(std::span<const std::shared_ptr<texture_state>> elements, bool show_rotated);

// Arranges `elements` in `content` and gives each its rectangle
// (texture_state::set_layout_rect); nothing changes when the arrangement
// does not give one rectangle per element. Scale-up holds only when no
// element is a placeholder or the visualisation. Returns the arrangement.
arrangement lay_out_display(std::span<const std::shared_ptr<texture_state>> elements, element_services& services,
                            const pix::recti& content, display_fit fit, bool show_rotated);

}  // namespace te
