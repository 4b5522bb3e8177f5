// media/surface_scaler.cpp: bicubic resizing of BGRA surfaces.
#include "media/surface_scaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

surface_scaler::~surface_scaler()
{
    sws_freeContext(m_context);
}

bool surface_scaler::scale(const pix::surface& source, pix::surface& out, sizei target)
{
    if (!source.is_valid() || !pix::surface::is_allocatable(target.cx, target.cy))
        return false;
    m_context = sws_getCachedContext(m_context, source.width, source.height, AV_PIX_FMT_BGRA, target.cx, target.cy,
                                     AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m_context == nullptr)
        return false;
    pix::surface scaled;
    if (!scaled.allocate(target.cx, target.cy, source.has_alpha))
        return false;
    const std::uint8_t* const source_planes[1] = {source.pixels.data()};
    const int source_strides[1] = {source.stride};
    std::uint8_t* const out_planes[1] = {scaled.pixels.data()};
    const int out_strides[1] = {scaled.stride};
    if (sws_scale(m_context, source_planes, source_strides, 0, source.height, out_planes, out_strides) != target.cy)
        return false;
    out = std::move(scaled);
    return true;
}
