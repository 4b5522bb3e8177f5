// views/edit_geometry.cpp: the photo editor's view transform, crop marks,
// drags and straightening.
#include "views/edit_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace te {

namespace {

// Maps a crop from picture pixels to view pixels and back. crop_view_transform builds one matrixd
// from the crop and the view size; crop_marks_of and selection_bounds send the clipped crop
// through it, handle_at and handle_edges turn a point into the edges to drag, and crop_from_view
// takes a view rectangle back through the inverse. straighten_angle and straighten work on the
// quad alone. Nothing is kept between calls, so a transform has to be rebuilt when its crop or
// view size changes.
constexpr double radians_per_degree = std::numbers::pi / 180.0;
constexpr int view_margin = 16;

}  // namespace

matrixd matrixd::translated(double tx, double ty) const
{
    matrixd m = *this;
    m.dx += tx;
    m.dy += ty;
    return m;
}

matrixd matrixd::scaled(double sx, double sy) const
{
    return {m11 * sx, m12 * sy, m21 * sx, m22 * sy, dx * sx, dy * sy};
}

matrixd matrixd::rotated(double degrees) const
{
    const double c = std::cos(degrees * radians_per_degree);
    const double s = std::sin(degrees * radians_per_degree);
    return {m11 * c - m12 * s, m11 * s + m12 * c, m21 * c - m22 * s, m21 * s + m22 * c, dx * c - dy * s,
            dx * s + dy * c};
}

matrixd matrixd::inverted() const
{
    const double det = m11 * m22 - m12 * m21;
    if (det == 0 || !std::isfinite(det))
        return {};
    // The inverse offset is the old offset sent through the inverted matrix and negated. For a
    // scale of 2 with dx 10, i11 is 0.5 and the new dx is -5, so view x 30 maps back to 10.
    const double i11 = m22 / det;
    const double i12 = -m12 / det;
    const double i21 = -m21 / det;
    const double i22 = m11 / det;
    return {i11, i12, i21, i22, -(i11 * dx + i21 * dy), -(i12 * dx + i22 * dy)};
}

pix::quadd transformed(const pix::quadd& q, const matrixd& m)
{
    pix::quadd out;
    for (int i = 0; i < 4; ++i)
        out.p[i] = m.map(q.p[i]);
    return out;
}

pix::rectd bounds_rectd(const pix::quadd& q)
{
    double min_x = q.p[0].x, max_x = q.p[0].x, min_y = q.p[0].y, max_y = q.p[0].y;
    for (const pix::pointd& c : q.p) {
        min_x = std::min(min_x, c.x);
        max_x = std::max(max_x, c.x);
        min_y = std::min(min_y, c.y);
        max_y = std::max(max_y, c.y);
    }
    return {min_x, min_y, max_x - min_x, max_y - min_y};
}

pix::recti bounds_recti(const pix::quadd& q)
{
    return to_recti(bounds_rectd(q));
}

matrixd crop_view_transform(const pix::quadd& crop, pix::sizei view)
{
    if (crop.is_empty())
        return {};
    const double a = crop.angle_degrees();
    const pix::rectd b = bounds_rectd(transformed(crop, matrixd{}.rotated(-a)));
    // The smaller ratio wins so that both sides fit: a level 4000 by 3000 crop in a 1032 by 632
    // view gives min(1000 / 4000, 600 / 3000) = 0.2. An empty crop has already returned, before
    // these divisions.
    const double s = std::min((view.cx - 2.0 * view_margin) / b.width, (view.cy - 2.0 * view_margin) / b.height);
    const pix::pointd c = crop.center();
    // A mirrored crop, levelled, runs upwards: flipped, it is shown mirrored.
    const double sy = crop.is_mirrored() ? -s : s;
    // The order matters: the crop's centre goes to the origin first, so the turn and the scale
    // leave it there, and the last step carries it to the middle of the view.
    return matrixd{}.translated(-c.x, -c.y).rotated(-a).scaled(s, sy).translated(view.cx / 2, view.cy / 2);
}

crop_marks crop_marks_of(const pix::quadd& crop, pix::sizei picture, const matrixd& view_transform)
{
    const pix::quadd clipped = crop.clip_to_bounds({0, 0, double(picture.cx), double(picture.cy)});
    crop_marks out;
    out.size = clipped.size();
    const pix::recti s = bounds_recti(transformed(clipped, view_transform));
    out.selection = s;
    // Each handle is a 24-pixel square reaching 16 pixels outside its corner and 8 inside: with
    // the left edge at 100 it spans 84 to 108.
    out.handles[int(crop_handle::top_left)] = {s.left - 16, s.top - 16, s.left + 8, s.top + 8};
    out.handles[int(crop_handle::top_right)] = {s.right - 8, s.top - 16, s.right + 16, s.top + 8};
    out.handles[int(crop_handle::bottom_left)] = {s.left - 16, s.bottom - 8, s.left + 8, s.bottom + 16};
    out.handles[int(crop_handle::bottom_right)] = {s.right - 8, s.bottom - 8, s.right + 16, s.bottom + 16};
    return out;
}

int handle_at(const crop_marks& marks, pix::pointi p)
{
    for (int i = 0; i < 4; ++i)
        if (marks.handles[i].grown(8).contains(p))
            return i;
    return -1;
}

std::array<bool, 4> handle_edges(crop_handle handle)
{
    switch (handle) {
    case crop_handle::top_left: return {true, true, false, false};
    case crop_handle::top_right: return {false, true, true, false};
    case crop_handle::bottom_left: return {true, false, false, true};
    case crop_handle::bottom_right: return {false, false, true, true};
    }
    return {};
}

pix::quadd crop_from_view(const pix::rectd& r, const matrixd& view_transform, pix::sizei picture, bool fit_inside,
                          bool move_inside)
{
    const matrixd back = view_transform.inverted();
    const pix::quadd shown{{{{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}}}};
    pix::quadd q = transformed(shown, back);
    const pix::rectd bounds{0, 0, double(picture.cx), double(picture.cy)};
    // The clip comes before the shift, so with both flags set the shift works on the clipped quad.
    if (fit_inside)
        q = q.clip_to_bounds(bounds);
    if (move_inside)
        q = q.nudge_inside(bounds);
    return q;
}

pix::rectd selection_bounds(const pix::quadd& crop, pix::sizei picture, const matrixd& view_transform)
{
    const pix::quadd clipped = crop.clip_to_bounds({0, 0, double(picture.cx), double(picture.cy)});
    return bounds_rectd(transformed(clipped, view_transform));
}

double straighten_angle(const pix::quadd& q)
{
    // fmod keeps the sign of the angle, so the remainder lies between -90 and 90 and one step of
    // 90 is enough to fold it: 80 becomes -10, -80 becomes 10.
    double r = std::fmod(q.angle_degrees(), 90.0);
    if (r > 45)
        r -= 90;
    if (r < -45)
        r += 90;
    // A mirrored picture is seen turning the other way.
    return q.is_mirrored() ? -r : r;
}

pix::quadd straighten(const pix::quadd& q, double degrees)
{
    // With the quad at 93 degrees and 10 asked for, the tilt is 3 and the turn 7, which gives 100:
    // the quarter turn stays.
    const double turn = degrees - straighten_angle(q);
    if (turn == 0)
        return q;
    return q.rotate_about(q.center(), q.is_mirrored() ? -turn : turn);
}

std::vector<pix::recti> grid_lines(const pix::recti& s)
{
    const int xm = (s.left + s.right) / 2;
    const int ym = (s.top + s.bottom) / 2;
    std::vector<pix::recti> out;
    const auto vertical = [&](int x) { out.push_back({x - 1, s.top, x + 1, s.bottom}); };
    const auto horizontal = [&](int y) { out.push_back({s.left, y - 1, s.right, y + 1}); };
    vertical(xm);
    horizontal(ym);
    // A selection from 0 to 60 has its middle at 30; k = 6 adds lines at 20 and 40, k = 3 at 10
    // and 50, and the outer edges get none.
    for (const int k : {6, 3}) {
        vertical(xm - s.width() / k);
        vertical(xm + s.width() / k);
        horizontal(ym - s.height() / k);
        horizontal(ym + s.height() / k);
    }
    return out;
}

}  // namespace te
