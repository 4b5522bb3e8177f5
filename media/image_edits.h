// media/image_edits.h: the photo editor's changes to one picture, as one
// value: a crop quadrilateral that also carries quarter turns and
// straightening, an optional resize box and seven colour values. Saving
// renders the block onto the loaded picture (media/codecs.h,
// render_edits_and_save). Plain value and pure functions; any thread.
#pragma once

#include "media/geometry.h"

namespace pix {

struct image_edits {
    // The crop in the stored picture's pixels, corners in shown order. A
    // quarter turn re-orders the corners; straightening tilts the top edge.
    // An empty quad stands for the whole unturned picture.
    pix::quadd quad;
    // The box the result is fitted into; 0 = no resize.
    int resize_width = 0;
    int resize_height = 0;
    // Colour changes, 0 = none (media/color_adjust.h gives their meaning).
    double brightness = 0;
    double contrast = 0;
    double darks = 0;
    double vibrance = 0;
    double lights = 0;
    double midtones = 0;
    double saturation = 0;

    // True when a resize is set, the quad crops the picture of `picture`
    // size or turns it from how it is seen (`shown`: the EXIF orientation,
    // 1..8, whose corner order an unchanged quad has), or any colour value
    // is non-zero.
    bool has_changes(pix::sizei picture, int shown = 1) const;

    // False for an empty quad; else true unless each corner of the whole
    // picture (0,0), (W,0), (W,H), (0,H) coincides with some corner of the
    // quad within 1e-6 (in any order: a quarter-turned whole picture does
    // not crop).
    bool crops(pix::sizei picture) const;

    // The angle of the quad's top edge in degrees (0 for an empty quad).
    double angle() const;

    // The EXIF orientation (1..8) whose corner order the quad has when it
    // is the whole picture of `picture` size re-ordered (within 1e-6):
    // what the stored pixels become is that orientation's picture as seen.
    // 0 for an empty quad or one that crops or straightens.
    int whole_orientation(pix::sizei picture) const;

    // The lossless JPEG transform for the angle, compared exactly: -90 or
    // 270 -> 5 (a quarter clockwise), 90 or -270 -> 7 (three quarters
    // clockwise), 180 or -180 -> 6; any other angle -> 0.
    int jpeg_transform() const;

    // Quarter turns clockwise for the angle: -90 or 270 -> 1, 180 or -180
    // -> 2, 90 or -270 -> 3; any other angle -> 0.
    int clockwise_quarter_turns() const;

    // True when any of the seven colour values is non-zero.
    bool changes_colors() const;

    // True when both resize sides are set.
    bool resizes() const { return resize_width != 0 && resize_height != 0; }

    // The angle is non-zero, a whole multiple of 90, and no colour changes.
    bool is_plain_rotation() const;
};

}  // namespace pix
