// media/geometry.cpp: fits, centring, crop quads and edge dragging.
#include "media/geometry.h"

#include "foundation/arithmetic.h"

#include <algorithm>
#include <cmath>

namespace pix {

namespace {

// Fits sizes into boxes, moves and drags rectangles, and turns, mirrors and clips four-cornered
// quads. Coordinates grow to the right and downwards, and a quad's corners run top-left,
// top-right, bottom-right, bottom-left before any transform. That corner order carries the state:
// the edge from corner 0 to corner 1 gives the angle, and the side on which corner 3 lies tells
// whether the quad is mirrored. Quad operations return a new quad and keep the order, except
// transform, which only permutes it.
constexpr int ratio_unit = 100000;
constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;

// With y growing downwards a positive angle turns clockwise on screen: (1, 0) turned 90 degrees
// about the origin becomes (0, 1).
pointd turned(pointd p, pointd centre, double radians)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double x = p.x - centre.x;
    const double y = p.y - centre.y;
    return {x * c - y * s + centre.x, y * c + x * s + centre.y};
}

pointd centre_of(const quadd& q)
{
    pointd c;
    for (const pointd& p : q.p) {
        c.x += p.x;
        c.y += p.y;
    }
    return {c.x / 4, c.y / 4};
}

struct bounds_box {
    double min_x, max_x, min_y, max_y;
};

bounds_box box_of(const quadd& q)
{
    bounds_box b{q.p[0].x, q.p[0].x, q.p[0].y, q.p[0].y};
    for (const pointd& p : q.p) {
        b.min_x = std::min(b.min_x, p.x);
        b.max_x = std::max(b.max_x, p.x);
        b.min_y = std::min(b.min_y, p.y);
        b.max_y = std::max(b.max_y, p.y);
    }
    return b;
}

// `v` clamped into [low, high]; the lower bound wins when the range is inverted.
double clamp_low_first(double v, double low, double high)
{
    return std::max(std::min(v, high), low);
}

// The shift along one axis that brings [lo, hi] into [start, end] as far as
// the room on the other side allows.
double nudge(double lo, double hi, double start, double end)
{
    // Only a span sticking out on one side moves, and no further than the free room opposite: in
    // [0, 100], [-5, 90] shifts by 5, but [-5, 98] only by 2.
    if (start > lo && hi < end)
        return std::min(end - hi, start - lo);
    if (hi > end && start < lo)
        return std::max(end - hi, start - lo);
    return 0;
}

}  // namespace

sizei sizei::scale_to_fit(sizei size, sizei box, bool keep_small)
{
    // The tighter axis sets the ratio, in units of 1/100000: 4000 x 3000 in 800 x 800 gives 20000
    // from the width, hence 800 x 600.
    const int ratio = std::min(te::mul_div(box.cx, ratio_unit, size.cx), te::mul_div(box.cy, ratio_unit, size.cy));
    if (keep_small && ratio >= ratio_unit)
        return size;
    const auto side = [ratio](int length, int limit) {
        // The outer max wins over the limit, so a very thin picture keeps a side of 1 instead of
        // vanishing.
        return std::max(1, std::min(limit, te::mul_div(length, ratio, ratio_unit)));
    };
    return {side(size.cx, box.cx), side(size.cy, box.cy)};
}

sizei sizei::fit_in_square(sizei size, int side, bool keep_small)
{
    return scale_to_fit(size, {side, side}, keep_small);
}

recti recti::center_fit(sizei size, const recti& bounds, bool keep_small)
{
    const sizei s = sizei::scale_to_fit(size, {bounds.width(), bounds.height()}, keep_small);
    const int left = bounds.left + (bounds.width() - s.cx) / 2;
    const int top = bounds.top + (bounds.height() - s.cy) / 2;
    return {left, top, left + s.cx, top + s.cy};
}

// Edges are rounded rather than the width and height, and a dragged edge stops one pixel short of
// its opposite: left edge 10 dragged by 50 against right edge 30 stops at 29. Left and top move
// first, so right and bottom are held against their new places.
rectd rectd::drag_edges(const rectd& start, bool left, bool top, bool right, bool bottom, int dx, int dy)
{
    int l = te::round(start.x);
    int t = te::round(start.y);
    int r = te::round(start.x + start.width);
    int b = te::round(start.y + start.height);
    if (left)
        l = std::min(l + dx, r - 1);
    if (top)
        t = std::min(t + dy, b - 1);
    if (right)
        r = std::max(r + dx, l + 1);
    if (bottom)
        b = std::max(b + dy, t + 1);
    return {double(l), double(t), double(r - l), double(b - t)};
}

namespace orientation {

int combined(int first, int then)
{
    const auto val = [](int o) { return static_cast<Val>(o >= 1 && o <= 8 ? o - 1 : 0); };
    const quadd whole = quadd::of_size(1, 1);
    const quadd both = whole.transform(val(first)).transform(val(then));
    for (int o = 1; o <= 8; ++o)
        if (whole.transform(val(o)).p == both.p)
            return o;
    return 1;
}

int inverse(int o)
{
    for (int candidate = 1; candidate <= 8; ++candidate)
        if (combined(o, candidate) == 1)
            return candidate;
    return 1;
}

}  // namespace orientation

quadd quadd::of_size(double width, double height)
{
    return {{{{0, 0}, {width, 0}, {width, height}, {0, height}}}};
}

quadd quadd::of_rect(const recti& r)
{
    return of_size(r.width(), r.height()).translate(r.left, r.top);
}

quadd quadd::transform(pix::orientation::Val v) const
{
    // For each orientation, which input corner becomes corner 0, 1, 2, 3.
    static constexpr int order[8][4] = {
        {0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
        {0, 3, 2, 1}, {3, 0, 1, 2}, {2, 1, 0, 3}, {1, 2, 3, 0},
    };
    const int row = (v >= 0 && v < 8) ? static_cast<int>(v) : 0;
    quadd q;
    for (int i = 0; i < 4; ++i)
        q.p[i] = p[order[row][i]];
    return q;
}

double quadd::angle_radians() const
{
    return std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
}

double quadd::angle_degrees() const
{
    return angle_radians() * degrees_per_radian;
}

pointd quadd::size() const
{
    // Measures the edges from corner 0 along and across the quad's own angle, so rotation does not
    // change the result; the absolute values drop the sign a mirrored quad would give.
    const double a = angle_radians();
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {std::abs((p[1].x - p[0].x) * c + (p[1].y - p[0].y) * s),
            std::abs((p[3].y - p[0].y) * c - (p[3].x - p[0].x) * s)};
}

bool quadd::is_empty() const
{
    const bounds_box b = box_of(*this);
    return b.min_x == b.max_x || b.min_y == b.max_y;
}

bool quadd::is_mirrored() const
{
    // The cross product of the edges to corners 1 and 3 is width x height for an upright quad.
    // Rotation keeps its sign and mirroring flips it; a collapsed quad gives 0 and counts as not
    // mirrored.
    const double cross = (p[1].x - p[0].x) * (p[3].y - p[0].y) - (p[1].y - p[0].y) * (p[3].x - p[0].x);
    return cross < 0;
}

quadd quadd::scale(double sx, double sy) const
{
    quadd q = *this;
    for (pointd& c : q.p)
        c = {c.x * sx, c.y * sy};
    return q;
}

recti recti::move_inside(const recti& r, const recti& bounds)
{
    // Right and bottom are tested first, so a rectangle too wide for the bounds that overruns the
    // right edge is aligned there and sticks out on the left.
    int dx = 0, dy = 0;
    if (r.right > bounds.right)
        dx = bounds.right - r.right;
    else if (r.left < bounds.left)
        dx = bounds.left - r.left;
    if (r.bottom > bounds.bottom)
        dy = bounds.bottom - r.bottom;
    else if (r.top < bounds.top)
        dy = bounds.top - r.top;
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

quadd quadd::scaled_to_unit(double width, double height) const
{
    quadd q = *this;
    for (pointd& c : q.p)
        c = {c.x / width, c.y / height};
    return q;
}

pointd quadd::center() const
{
    return {(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4};
}

quadd quadd::translate(double dx, double dy) const
{
    quadd q = *this;
    for (pointd& c : q.p)
        c = {c.x + dx, c.y + dy};
    return q;
}

quadd quadd::rotate(double degrees) const
{
    return rotate_about({0, 0}, degrees);
}

quadd quadd::rotate_about(pointd centre, double degrees) const
{
    quadd q = *this;
    for (pointd& c : q.p)
        c = turned(c, centre, degrees * radians_per_degree);
    return q;
}

quadd quadd::clip_to_bounds(const rectd& r) const
{
    const pointd c = centre_of(*this);
    const double theta = angle_radians();
    std::array<double, 4> xs{};
    std::array<double, 4> ys{};
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = p[i];
        const double qx = clamp_low_first(x, r.x, r.right());
        const double qy = clamp_low_first(y, r.y, r.bottom());
        // A corner outside the bounds slides along its line to the centre. With the left bound at
        // 10, corner (0, 0) of a 100 x 100 quad centred on (50, 50) moves to (10, 10).
        const pointd moved{qx + (c.x - x) * (qy - y) / (c.y - y), qy + (c.y - y) * (qx - x) / (c.x - x)};
        const pointd level = turned(moved, c, -theta);
        xs[i] = level.x;
        ys[i] = level.y;
    }
    // The two middle values on each axis bound the rectangle inside all four moved corners. In
    // that example the sorted xs are 10, 10, 100, 100 and the ys 0, 10, 90, 100, leaving 10..100
    // by 10..90.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // Levelled, a mirrored quad runs from its bottom-left corner upwards.
    const double top = is_mirrored() ? ys[2] : ys[1];
    const double bottom = is_mirrored() ? ys[1] : ys[2];
    const quadd rect{{{{xs[1], top}, {xs[2], top}, {xs[2], bottom}, {xs[1], bottom}}}};
    quadd out;
    for (int i = 0; i < 4; ++i)
        out.p[i] = turned(rect.p[i], c, theta);
    return out;
}

quadd quadd::nudge_inside(const rectd& r) const
{
    const bounds_box b = box_of(*this);
    return translate(nudge(b.min_x, b.max_x, r.x, r.right()), nudge(b.min_y, b.max_y, r.y, r.bottom()));
}

}  // namespace pix
