// media/surface_scaler.h: high-quality resizing of surfaces through
// libswscale (bicubic, BGRA to BGRA). The scaling context is cached and
// reused while the source and target sizes stay the same. One thread at a
// time; each codecs set owns one. Also area_reduce, a reduction by area
// averaging that needs no library (what pictures shown on screen use, so
// that drawing the first thumbnails does not load FFmpeg).
#pragma once

#include "foundation/no_copy.h"
#include "media/geometry.h"
#include "media/surface.h"

struct SwsContext;

namespace pix {

// `out` becomes `source` reduced to `target` (no side larger than the
// source's, none below 1): each pixel the average of the source area it
// covers, each channel on its own, has_alpha kept. False, leaving `out`
// unchanged, for an invalid source or target or one that cannot be
// allocated.
[[nodiscard]] bool area_reduce(const pix::surface& source, pix::surface& out, pix::sizei target);

class surface_scaler : public te::no_copy {
public:
    surface_scaler() = default;
    ~surface_scaler() override;

    // `out` becomes `source` resized to `target` (a new pixel block, the
    // source's has_alpha, time 0). False, leaving `out` unchanged, when the
    // source is invalid, the target size cannot be allocated, libswscale
    // cannot be loaded (te::ff::load) or has no context for the sizes.
    [[nodiscard]] bool scale(const pix::surface& source, pix::surface& out, pix::sizei target);

private:
    SwsContext* m_context = nullptr;
};

}  // namespace pix
