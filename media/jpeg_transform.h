// media/jpeg_transform.h: quarter turns and flips of JPEG pictures without
// decoding their pixels: TurboJPEG rearranges the DCT coefficient blocks, so
// the picture loses nothing. A transform that would have to move a partial
// edge block (a side that is not a whole number of MCUs, 16 pixels for 2x2
// chroma subsampling) cannot be done exactly: it is refused, or, where a
// caller asks for it, the partial edge is trimmed. Every marker of the
// source (EXIF, ICC, IPTC, XMP, comments) is copied in its order; the copied
// EXIF is then corrected: Orientation 1 and the new pixel dimensions, and
// the embedded thumbnail's pixels turned along (losslessly where its blocks
// move exactly, else decoded and encoded again at quality 90), so that no
// Orientation in the file, IFD1's included, claims a turn the photo does
// not have; a thumbnail that cannot be turned, or whose IFD0 and IFD1
// disagreed on how it was seen, is dropped (IFD1 unlinked, its bytes
// zeroed). A change of the tag alone (oriented_jpeg) leaves the thumbnail's
// pixels and gives IFD1 the Orientation that shows it as the photo is now
// seen, an entry added only where the thumbnail is not seen as the photo. The result is written
// with Huffman tables optimised for it. Each call uses a fresh TurboJPEG
// handle. Any thread.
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

// True for the transforms that mirror (flips, transpose, transverse).
bool mirrors(jpeg_transform_code code);

// The transform that shows stored pixels as EXIF orientation `orientation`
// (1..8) says they are seen; `none` for any other value.
jpeg_transform_code transform_for_orientation(int orientation);

// The EXIF orientation that `code` shows stored pixels as (1..8).
int orientation_for_transform(jpeg_transform_code code);

// True when `code` moves every block of the JPEG `source` exactly. Throws
// jpeg_exception when the header cannot be read.
bool transforms_exactly(const image& source, jpeg_transform_code code);

// `source` (JPEG bytes) transformed by `code`: new bytes, the size after the
// transform, format JPEG. `none` rewrites the JPEG unchanged but for the
// EXIF correction. A transform that cannot move the partial edge blocks
// exactly throws, unless `trim_edges`: then the edge is dropped (a 1000 x
// 1501 picture with 2x2 subsampling turned a quarter becomes 1488 x 1000).
// Throws jpeg_exception with TurboJPEG's message when the source is not a
// JPEG, is cut short or cannot be transformed, or the code is out of range.
image transform_jpeg(const image& source, jpeg_transform_code code, bool trim_edges = false);

// `source` made to show its stored pixels transformed by `code` (the
// source's own EXIF orientation is not looked at: `code` is the whole way
// from the stored pixels to the result), keeping every pixel and encoding
// nothing again: the coefficients are moved when `code` turns without
// mirroring and moves them exactly (Orientation 1 written), otherwise (a
// mirror, or partial edge blocks) the pixels stay where they are and the
// EXIF Orientation alone says `code`: the entry is added to an EXIF block
// without one (a copy of IFD0 with it goes after the block, nothing else
// moves), and an EXIF segment holding only the Orientation is added to a
// source without EXIF. The embedded thumbnail is turned along as in
// transform_jpeg. Huffman tables optimised either way. Throws
// jpeg_exception as transform_jpeg, and when the source's EXIF block cannot
// be read or would pass a segment's size with the entry.
image oriented_jpeg(const image& source, jpeg_transform_code code);

// `picture` turned a quarter clockwise: losslessly for a JPEG, a partial
// edge trimmed; a picture of any other format comes back as an unchanged
// copy. Throws as transform_jpeg.
image rotated_clockwise(const image& picture);

}  // namespace pix
