// media/frame_sink.h: how the player's pictures reach the screen without
// the player knowing the renderer. The renderer implements both interfaces:
// frame_sink_i receives converted video frames, spectrum_painter_i draws the
// bars of the audio spectrum. User-interface thread only.
#pragma once

#include "media/geometry.h"

#include <cstdint>
#include <memory>

namespace te {

// The pixels of one converted video frame, owned by whoever shows them.
// Rows are `stride` bytes apart; with packed_yuv each 32-bit pixel holds,
// from its lowest byte, V, U, Y and 255 (converted to colour on the GPU),
// otherwise blue, green, red and alpha.
struct video_frame_buffer {
    struct aligned_free {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], aligned_free> pixels;  // 16-byte aligned
    int byte_count = 0;  // stride x height
    int width = 0;
    int height = 0;
    int stride = 0;  // (width x 4 + 15) rounded down to a multiple of 16
    bool packed_yuv = false;

    // Makes room for `bytes` (16-byte aligned, contents undefined) unless the
    // buffer already holds exactly that many; false, with the buffer empty,
    // when the allocation fails.
    bool reserve(int bytes);
};

class frame_sink_i {
public:
    // True when packed YUV pixels can be shown (converted on the GPU).
    virtual bool supports_packed_yuv() const = 0;

protected:
    ~frame_sink_i() = default;
};

// A colour with components 0..1.
struct bar_color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

class spectrum_painter_i {
public:
    // A soft drop shadow of `extent` pixels around `r` at opacity 0..255.
    virtual void draw_shadow(const pix::recti& r, int extent, int opacity) = 0;
    // `r` filled with `c`, slightly lighter in the middle.
    virtual void draw_shaded_rect(const pix::recti& r, const bar_color& c) = 0;

protected:
    ~spectrum_painter_i() = default;
};

}  // namespace te
