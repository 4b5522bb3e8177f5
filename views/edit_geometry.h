// views/edit_geometry.h: the photo editor's arithmetic between the picture
// and the view. The crop is a quad of picture pixels (media/geometry.h);
// the view shows it upright and centred, as large as the view allows with
// a 16-pixel margin on the tighter side. From that transform come the crop
// rectangle in view pixels, its four corner handles and the lines of the
// straightening grid; dragging maps view rectangles back into picture
// pixels, and the straighten slider turns the quad about its centre while
// keeping its quarter turns. Plain values and pure functions; any thread.
#pragma once

#include "catalogue/animated_rect.h"
#include "media/geometry.h"

#include <array>
#include <vector>

namespace te {

// A 2-D affine transform: (x, y) maps to (m11 x + m21 y + dx,
// m12 x + m22 y + dy).
struct matrixd {
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;

    pix::pointd map(pix::pointd p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
    // This transform followed by a translation, a scale, a turn by
    // `degrees` (x' = x cos t - y sin t, y' = x sin t + y cos t).
    matrixd translated(double tx, double ty) const;
    matrixd scaled(double sx, double sy) const;
    matrixd rotated(double degrees) const;
    // The inverse; the identity when the transform cannot be inverted.
    matrixd inverted() const;
};

// Every corner of `q` mapped by `m`.
pix::quadd transformed(const pix::quadd& q, const matrixd& m);
// The bounding box of `q`, as doubles and rounded (halves away from zero).
pix::rectd bounds_rectd(const pix::quadd& q);
pix::recti bounds_recti(const pix::quadd& q);

// The transform that shows `crop` upright and centred in a view of `view`
// size with 16 pixels to spare on the tighter side, mirrored when the crop
// is (a photo of EXIF orientation 2, 4, 5 or 7). The identity for an empty
// crop.
matrixd crop_view_transform(const pix::quadd& crop, pix::sizei view);

// The corner handles, in hit-test order.
enum class crop_handle { top_left, top_right, bottom_left, bottom_right };

// What the view draws and hit-tests for a crop.
struct crop_marks {
    pix::recti selection;               // the crop in view pixels
    std::array<pix::recti, 4> handles;  // by crop_handle
    pix::pointd size;                   // the crop's width and height in picture pixels
};

// The marks of `crop` within a picture of `picture` size shown through
// `view_transform`: the crop clipped to the picture, mapped and bounded.
crop_marks crop_marks_of(const pix::quadd& crop, pix::sizei picture, const matrixd& view_transform);

// The handle whose rectangle, grown by 8 on every side (edges included),
// holds `p`, first in hit-test order; -1 when none does.
int handle_at(const crop_marks& marks, pix::pointi p);

// The edges a handle moves: left, top, right, bottom.
std::array<bool, 4> handle_edges(crop_handle handle);

// The rectangle `r` of view pixels mapped back into a crop quad of picture
// pixels (corners in the usual order); with `fit_inside` clipped to the
// picture, with `move_inside` shifted (never resized) into it.
pix::quadd crop_from_view(const pix::rectd& r, const matrixd& view_transform, pix::sizei picture, bool fit_inside,
                          bool move_inside);

// The crop rectangle in view pixels, as doubles: the crop clipped to the
// picture, mapped and bounded.
pix::rectd selection_bounds(const pix::quadd& crop, pix::sizei picture, const matrixd& view_transform);

// `q`'s angle reduced to -45..45 degrees (its tilt beside the quarter
// turns), as seen: negated for a mirrored quad.
double straighten_angle(const pix::quadd& q);

// `q` turned about its centre so that its tilt becomes `degrees`, its
// quarter turns kept.
pix::quadd straighten(const pix::quadd& q, double degrees);

// The straightening grid over `selection`: 2-pixel-wide lines (as
// rectangles) dividing it into six by six cells, the middle lines first.
std::vector<pix::recti> grid_lines(const pix::recti& selection);

}  // namespace te
