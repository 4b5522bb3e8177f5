// metadata/coded_picture.h: whether two encoded pictures hold the same
// coded picture, so that a picture whose metadata alone was rewritten (a
// lossless turn changes only the orientation tag) need not be decoded
// again. Pure function of the bytes, any thread.
#pragma once

#include "metadata/image.h"

namespace pix {

// True when `a` and `b` are JPEGs whose coded pictures (every byte from
// the first segment that is neither APPn nor a comment to the end) are the
// same: they decode to the same pixels, whatever their metadata says.
// False for other formats and for bytes whose segments do not walk to the
// coded picture.
bool same_coded_picture(const image& a, const image& b);

}  // namespace pix
