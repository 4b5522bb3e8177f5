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
