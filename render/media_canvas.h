// render/media_canvas.h: the canvas as the player's way to the screen: the
// frame sink that converted video frames go to, the painter of the audio
// spectrum's bars, and the upload of a converted frame into the video
// texture. User-interface thread only.
#pragma once

#include "media/frame_sink.h"
#include "render/texture.h"

namespace render {

class canvas;

class media_canvas final : public te::frame_sink_i, public te::spectrum_painter_i {
public:
    // Draws on `target`, which must outlive this.
    explicit media_canvas(canvas& target) : m_canvas(target) {}

    // Packed YUV frames can be shown when the canvas has a device.
    bool supports_packed_yuv() const override;

    // The canvas's drop shadow around `r`.
    void draw_shadow(const pix::recti& r, int extent, int opacity) override;

    // The canvas's shaded rectangle in `c`.
    void draw_shaded_rect(const pix::recti& r, const te::bar_color& c) override;

    // Uploads `buffer` into `video`, which is (re)made when its size or kind
    // differs: kind 3 (packed YUV) or kind 1 (BGRX). Fails, with `video`
    // unchanged, without pixels or when the texture cannot be made.
    platform::result<void> upload(texture& video, const te::video_frame_buffer& buffer);

private:
    canvas& m_canvas;
};

}  // namespace render
