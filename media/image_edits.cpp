// media/image_edits.cpp: the tests of an edit block.
#include "media/image_edits.h"

#include <cmath>

namespace pix {

namespace {

// Answers what an edit block does to a picture by two routes. Comparing the quad's corners with
// those of the whole picture tells cropping and re-ordering, with a small tolerance. The angle of
// the top edge tells quarter turns, compared exactly, and the JPEG transform follows from that
// count.
constexpr double corner_tolerance = 1e-6;

bool near(const pix::pointd& a, const pix::pointd& b)
{
    return std::abs(a.x - b.x) <= corner_tolerance && std::abs(a.y - b.y) <= corner_tolerance;
}

}  // namespace

bool image_edits::has_changes(pix::sizei picture, int shown) const
{
    // The empty test comes first because whole_orientation gives 0 for an empty quad, which would
    // differ from `shown`. A cropping or straightening quad also gives 0 and so counts as a
    // change.
    const bool moves = !quad.is_empty() && whole_orientation(picture) != shown;
    return resize_width != 0 || resize_height != 0 || moves || changes_colors();
}

bool image_edits::crops(pix::sizei picture) const
{
    if (quad.is_empty())
        return false;
    const pix::quadd whole = pix::quadd::of_size(picture.cx, picture.cy);
    for (const pix::pointd& corner : whole.p) {
        bool found = false;
        for (const pix::pointd& q : quad.p)
            found = found || near(corner, q);
        if (!found)
            return true;
    }
    return false;
}

int image_edits::whole_orientation(pix::sizei picture) const
{
    if (quad.is_empty())
        return 0;
    const pix::quadd whole = pix::quadd::of_size(picture.cx, picture.cy);
    for (int v = 0; v < 8; ++v) {
        const pix::quadd q = whole.transform(static_cast<pix::orientation::Val>(v));
        bool same = true;
        for (int i = 0; i < 4; ++i)
            same = same && near(q.p[i], quad.p[i]);
        if (same)
            return v + 1;
    }
    return 0;
}

double image_edits::angle() const
{
    return quad.is_empty() ? 0.0 : quad.angle_degrees();
}

int image_edits::jpeg_transform() const
{
    switch (clockwise_quarter_turns()) {
    case 1: return 5;
    case 2: return 6;
    case 3: return 7;
    default: return 0;
    }
}

int image_edits::clockwise_quarter_turns() const
{
    const double a = angle();
    // The quad lies in stored pixels: after a quarter clockwise the shown top edge runs up the
    // stored left side, (0,h) to (0,0), which is -90 with y down.
    if (a == -90 || a == 270)
        return 1;
    if (a == 180 || a == -180)
        return 2;
    if (a == 90 || a == -270)
        return 3;
    return 0;
}

bool image_edits::changes_colors() const
{
    return brightness != 0 || contrast != 0 || darks != 0 || vibrance != 0 || lights != 0 || midtones != 0
           || saturation != 0;
}

bool image_edits::is_plain_rotation() const
{
    const double a = angle();
    return a != 0 && std::fmod(a, 90) == 0 && !changes_colors();
}

}  // namespace pix
