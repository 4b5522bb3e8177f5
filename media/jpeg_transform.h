// media/jpeg_transform.h: quarter turns and flips of JPEG pictures without
// decoding their pixels: TurboJPEG rearranges the DCT coefficient blocks, so
// the picture loses nothing. Edges of partial blocks that a transform cannot
// move exactly are trimmed (a 1000 x 1501 picture with 2x2 chroma
// subsampling turned a quarter becomes 1488 x 1000). Every marker of the
// source (EXIF, ICC, IPTC, XMP, comments) is copied in its order; the copied
// EXIF is then corrected: Orientation 1 and the new pixel dimensions. Each
// call uses a fresh TurboJPEG handle. Any thread.
#pragma once

#include "metadata/image.h"

namespace pix {

// The transform codes, numbered as libjpeg's transforms.
enum class jpeg_transform_code : int {
    none = 0,
    flip_horizontal = 1,
    flip_vertical = 2,
    transpose = 3,
    transverse = 4,
    rotate_90 = 5,   // clockwise
    rotate_180 = 6,
    rotate_270 = 7,  // clockwise
};

// `source` (JPEG bytes) transformed by `code`: new bytes, the size after the
// transform and trimming, format JPEG. `none` rewrites the JPEG unchanged.
// Throws jpeg_exception with TurboJPEG's message when the source is not a
// JPEG, is cut short or cannot be transformed, or the code is out of range.
image transform_jpeg(const image& source, jpeg_transform_code code);

// `picture` turned a quarter clockwise: losslessly for a JPEG; a picture of
// any other format comes back as an unchanged copy. Throws as transform_jpeg.
image rotated_clockwise(const image& picture);

}  // namespace pix
