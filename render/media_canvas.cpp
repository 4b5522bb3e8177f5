// render/media_canvas.cpp: video frames and spectrum bars on the canvas.
#include "render/media_canvas.h"

#include "render/canvas.h"

#include <cerrno>
#include <string>

namespace render {

// Adapts the player's video and spectrum output to the canvas: drawing calls are converted to the
// canvas's own types and forwarded, and converted frames are copied into a texture the caller
// keeps. That texture is reused from frame to frame until the size or pixel kind changes.
bool media_canvas::supports_packed_yuv() const
{
    return m_canvas.bgrx_support();
}

void media_canvas::draw_shadow(const pix::recti& r, int extent, int opacity)
{
    pix::quadd q;
    // Corners run clockwise from the top left.
    q.p = {pix::pointd{static_cast<double>(r.left), static_cast<double>(r.top)},
           pix::pointd{static_cast<double>(r.right), static_cast<double>(r.top)},
           pix::pointd{static_cast<double>(r.right), static_cast<double>(r.bottom)},
           pix::pointd{static_cast<double>(r.left), static_cast<double>(r.bottom)}};
    m_canvas.draw_shadow(q, extent, opacity, /*inner_edge=*/false);
}

void media_canvas::draw_shaded_rect(const pix::recti& r, const te::bar_color& c)
{
    m_canvas.draw_shaded_rect(r, color{c.r, c.g, c.b, c.a});
}

platform::result<void> media_canvas::upload(texture& video, const te::video_frame_buffer& buffer)
{
    if (!buffer.pixels || buffer.width <= 0 || buffer.height <= 0)
        return platform::result<void>::failure(EINVAL, "the video frame holds no pixels");
    const int kind = buffer.packed_yuv ? kind_packed_yuv : kind_opaque;
    // Kind matters as well as size: a 640 x 480 stream switching from packed YUV to BGRX needs a
    // new texture.
    if (video.is_empty() || video.width() != buffer.width || video.height() != buffer.height || video.kind() != kind) {
        // Built in a local first, so that a failure returns with the caller's texture still
        // intact.
        texture made = m_canvas.create_empty_texture({buffer.width, buffer.height}, kind);
        if (made.is_empty())
            return platform::result<void>::failure(
                ENOMEM, "the video texture of " + std::to_string(buffer.width) + " x " +
                            std::to_string(buffer.height) + " pixels cannot be made");
        video = std::move(made);
    }
    // The buffer's stride goes along because its rows may be longer than the visible pixels.
    m_canvas.update_texture(video, buffer.pixels.get(), buffer.stride);
    return {};
}

}  // namespace render
