// media/geometry.h: the small geometry every picture path shares.
//  - Integer sizes and rectangles, fitted with the aspect ratio kept: the
//    ratio is computed in units of 1/100000 and every side stays at least 1.
//  - The crop quadrilateral of the photo editor, `quadd`: four corners in
//    picture coordinates in the order shown top-left, top-right,
//    bottom-right, bottom-left. The top edge (corner 0 to 1) gives its angle.
//    A quad whose bounding box has no width or no height is empty.
//  - The eight picture orientations, in EXIF order.
// Plain values and pure functions; any thread.
#pragma once

#include <array>

namespace pix::orientation {

// Value = EXIF orientation - 1.
enum Val : int {
    normal = 0,           // as stored
    mirror_horizontal,    // mirrored left-right
    rotate_180,
    mirror_vertical,      // mirrored top-bottom
    transpose,            // mirrored about the top-left to bottom-right diagonal
    rotate_90_clockwise,
    transverse,           // mirrored about the other diagonal
    rotate_90_anticlockwise,
};

// The EXIF orientation (1..8) of stored pixels shown as `first` and what is
// then seen shown as `then`, as chained quadd::transform calls order the
// corners; a value outside 1..8 counts as 1.
int combined(int first, int then);

// The EXIF orientation that shows pixels seen as `o` as they are stored.
int inverse(int o);

}  // namespace pix::orientation

namespace pix {

// A point in window pixels (views: client coordinates of the render window).
struct pointi {
    int x = 0;
    int y = 0;

    friend bool operator==(const pointi&, const pointi&) = default;
};

struct sizei {
    int cx = 0;
    int cy = 0;

    // `size` fitted into `box` with its aspect ratio: ratio = the smaller of
    // box/size per side (mul_div, units of 1/100000). With keep_small a size
    // that already fits comes back unchanged; otherwise it is scaled to touch
    // the box (enlarged if small). A side that scales to 0 or less becomes 1;
    // a zero side of `size` gives a ratio of -1 and so a 1-pixel side. A side
    // never comes out larger than the box's (the ratio's rounding could push
    // the long side of a very thin size past it).
    static sizei scale_to_fit(sizei size, sizei box, bool keep_small);

    // scale_to_fit into the square box (side, side).
    static sizei fit_in_square(sizei size, int side, bool keep_small);

    friend bool operator==(const sizei&, const sizei&) = default;
};

struct recti {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Empty when right <= left or bottom <= top.
    bool is_empty() const { return right <= left || bottom <= top; }
    // True when `p` lies inside, the right and bottom edges included.
    bool contains(pointi p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    // This rectangle with every edge moved out by `by` (in when negative).
    recti grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }

    // `size` fitted into `bounds` (scale_to_fit) and centred: the offsets are
    // half the spare room, truncated toward zero.
    static recti center_fit(sizei size, const recti& bounds, bool keep_small);

    // `r` shifted, never resized, to lie inside `bounds`: horizontally by
    // bounds.right - right when it sticks out on the right, else by
    // bounds.left - left when it sticks out on the left; vertically likewise
    // (bottom first, then top). A rectangle wider than the bounds ends up
    // aligned with their right edge.
    static recti move_inside(const recti& r, const recti& bounds);

    friend bool operator==(const recti&, const recti&) = default;
};

struct pointd {
    double x = 0;
    double y = 0;

    friend bool operator==(const pointd&, const pointd&) = default;
};

struct rectd {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double right() const { return x + width; }
    double bottom() const { return y + height; }

    // The rectangle `start` with the flagged edges moved by (dx, dy), as the
    // crop handles of the photo editor drag them: the edges are first rounded
    // (halves away from zero), then moved in the order left, top, right,
    // bottom; a moved edge stops one pixel short of the opposite edge, so the
    // result is at least 1 x 1. Unflagged edges stay at their rounded place.
    static rectd drag_edges(const rectd& start, bool left, bool top, bool right, bool bottom, int dx, int dy);

    friend bool operator==(const rectd&, const rectd&) = default;
};

struct quadd {
    std::array<pointd, 4> p{};  // top-left, top-right, bottom-right, bottom-left as shown

    // The quad of a whole unturned picture: (0,0), (w,0), (w,h), (0,h).
    static quadd of_size(double width, double height);
    // The corners of `r`, unturned.
    static quadd of_rect(const recti& r);

    // The corners re-ordered for orientation `v` (any other value: unchanged).
    quadd transform(pix::orientation::Val v) const;

    // Length of the top edge, and distance of corner 3 from the line of the
    // top edge.
    pointd size() const;

    // Angle of the top edge, in radians and in degrees.
    double angle_radians() const;
    double angle_degrees() const;

    // True when the bounding box has no width or no height.
    bool is_empty() const;

    // True when the corners go round the other way (corner 3 lies to the
    // right of the top edge as seen from corner 0 towards corner 1, y
    // pointing down): the picture is shown mirrored, as by the EXIF
    // orientations 2, 4, 5 and 7.
    bool is_mirrored() const;

    // Every x divided by `width` and every y by `height` (the quad as
    // fractions of a canvas of that size).
    quadd scaled_to_unit(double width, double height) const;

    // The average of the four corners.
    pointd center() const;

    quadd scale(double sx, double sy) const;
    quadd translate(double dx, double dy) const;
    // Turned by `degrees` about the origin, or about `centre`.
    quadd rotate(double degrees) const;
    quadd rotate_about(pointd centre, double degrees) const;

    // The largest rectangle in the quad's own orientation (mirrored when the
    // quad is) whose corners lie between the quad's corners after each was
    // pulled inside `bounds` along the line through the quad's centre. Not for empty quads (a corner on
    // the centre's horizontal or vertical line divides by zero).
    quadd clip_to_bounds(const rectd& bounds) const;

    // The quad moved (never resized) so that it sticks out of `bounds` as
    // little as the room on the other side allows.
    quadd nudge_inside(const rectd& bounds) const;

    friend bool operator==(const quadd&, const quadd&) = default;
};

}  // namespace pix
