// media/surface_transform.h: surfaces turned by quarter turns, drawn through
// an affine placement (the crop, straightening and resize of the photo
// editor), and converted between premultiplied and straight alpha. Each
// result is a new surface; the source is never written. Throws
// std::bad_alloc when memory runs out; any thread.
#pragma once

#include "media/geometry.h"
#include "media/surface.h"

namespace pix {

// `source` turned by `quarters` quarter turns clockwise (taken modulo 4;
// 0 gives a shared copy). Exact: every pixel moves, none is resampled.
// Invalid for an invalid source.
surface turn_quarters(const surface& source, int quarters);

// `source` as a photo of EXIF orientation `exif_orientation` (1..8) is
// meant to be seen: mirrored left-right for 2, 4, 5 and 7, then turned by
// the quarter turns of the orientation. Orientation 1 and values outside
// 2..8 give a shared copy. Exact, like turn_quarters; invalid for an
// invalid source.
surface upright(const surface& source, int exif_orientation);

// True for the EXIF orientations (5..8) whose upright picture exchanges
// width and height.
bool is_sideways_orientation(int exif_orientation);

// A new `width` x `height` surface (the source's has_alpha) with `source`
// drawn so that its top-left, top-right and bottom-left corners land on
// placement.p[0], p[1] and p[3] (output pixels; the mapping is affine).
// Each output pixel samples the source bicubically at its centre; what the
// source does not cover is zero (transparent black). Invalid when the size
// cannot be allocated, the source is invalid or the placement is flat.
// Rows are shared among up to `threads` threads (at least one).
surface draw_placed(const surface& source, const quadd& placement, int width, int height, int threads = 1);

// The colour bytes of a copy of `picture` divided by alpha (straight alpha),
// or multiplied by it (premultiplied); a surface without alpha is returned
// shared.
surface unpremultiplied(const surface& picture);
surface premultiplied(const surface& picture);

}  // namespace pix
