// media/surface_scaler.h: resizing of surfaces: high-quality through
// libswscale (bicubic, BGRA to BGRA), or, for reductions such as
// thumbnails and pictures shown on screen, by area averaging (area_reduce:
// each target pixel the mean of the source area it covers, parts of pixels
// weighed by their share), several times cheaper and without loading FFmpeg;
// enlargements of pictures shown on screen by bilinear_enlarge.
// The scaling context is cached and reused while the source and target
// sizes stay the same. One thread at a time; each codecs set owns one.
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "media/surface.h"
#include "platform/result.h"

struct SwsContext;

namespace pix {

// `source` reduced to `target` (no side larger than the source's, none
// below 1): each pixel the average of the source area it covers, each
// channel on its own, has_alpha kept. Fails for an invalid source or
// target or one that cannot be allocated.
platform::result<pix::surface> area_reduce(const pix::surface& source, pix::sizei target);

// `source` enlarged to `target` (no side smaller than the source's) by
// blending the four nearest source pixels, each target pixel centre mapped
// onto the source as a GPU's linear filtering maps it (edges repeated),
// has_alpha kept: the picture a GPU shows when it stretches the source over
// `target` pixels, made once. Fails for an invalid source or target or one
// that cannot be allocated.
platform::result<pix::surface> bilinear_enlarge(const pix::surface& source, pix::sizei target);

enum class scale_filter {
    bicubic,  // libswscale's bicubic filter
    area,     // area averaging where both sides shrink (or stay), else bicubic
};

class surface_scaler : public te::no_copy {
public:
    surface_scaler() = default;
    ~surface_scaler() override;

    // `source` resized to `target` by `filter` (a new pixel block, the
    // source's has_alpha, time 0). Fails when the source is invalid, the
    // target size cannot be allocated, or (bicubic) libswscale cannot be
    // loaded (te::ff::load) or has no context for the sizes.
    platform::result<pix::surface> scale(const pix::surface& source, pix::sizei target,
                                         scale_filter filter = scale_filter::bicubic);

private:
    SwsContext* m_context = nullptr;
};

}  // namespace pix
