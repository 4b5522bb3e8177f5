// render/gpu_backend.h: the small interface between the canvas's batching
// and a GPU. The canvas decides what to draw and in which order; a backend
// makes textures and executes the per-frame calls. The OpenGL backend draws;
// the recording backend (render/recording_backend.h) keeps the calls so
// that batching tests and benchmarks run without a GPU.
//
// Textures are shared objects: the canvas's batches hold a reference to
// every texture they draw, so a texture dropped by its owner during a paint
// lives until the next paint. User-interface thread only; the backend's GL
// context (if any) is current whenever one of its functions runs.
#pragma once

#include "media/geometry.h"
#include "render/vertex.h"

#include <memory>
#include <optional>
#include <string>

namespace render {

enum class texture_format : std::uint8_t {
    bgrx,    // 4 bytes a pixel (blue, green, red, unused); drawn opaque
    bgra,    // 4 bytes a pixel with alpha
    alpha8,  // 1 byte a pixel of coverage, read as alpha
};

// Bytes per pixel of a format.
inline int bytes_per_pixel(texture_format format)
{
    return format == texture_format::alpha8 ? 1 : 4;
}

// A texture made by a backend. Freed with its last reference.
class gpu_texture {
public:
    gpu_texture(int width, int height, texture_format format)
        : m_width(width), m_height(height), m_format(format) {}
    virtual ~gpu_texture() = default;
    gpu_texture(const gpu_texture&) = delete;
    gpu_texture& operator=(const gpu_texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    texture_format format() const { return m_format; }

private:
    int m_width;
    int m_height;
    texture_format m_format;
};

class gpu_backend_i {
public:
    virtual ~gpu_backend_i() = default;

    // A new width x height texture, filled from `pixels` (rows `row_pitch`
    // bytes apart) or left undefined when `pixels` is null. Null when the
    // size is not positive or the GPU refuses it.
    virtual std::shared_ptr<gpu_texture> create_texture(int width, int height, texture_format format,
                                                        const void* pixels, int row_pitch) = 0;

    // Replaces the pixels of the box (x, y, width, height), which must lie
    // inside `texture`, from `pixels` (rows `row_pitch` bytes apart).
    virtual void update_texture(gpu_texture& texture, int x, int y, int width, int height,
                                const void* pixels, int row_pitch) = 0;

    // Starts a frame of width x height pixels: binds the fixed state
    // (vertex layout, blending source-alpha over with the target's alpha
    // kept, linear clamped sampling, the colour shader) and clears to
    // `clear` (opaque: its alpha is taken as 1). With a `clip` (pixels from
    // the top left, inside the frame) the clear and every draw of the frame
    // touch only that rectangle: the rest of the target keeps what the
    // frames before left there.
    virtual void begin_frame(int width, int height, const color& clear, const std::optional<pix::recti>& clip) = 0;
    // Turns blending off for the following draws (they are opaque: every
    // pixel they write replaces the target's) or on again. Off saves a
    // software rasteriser reading back every pixel it draws.
    virtual void set_blending(bool on) = 0;
    // Makes `shader` the pixel shader of the following draws.
    virtual void set_shader(pixel_shader shader) = 0;
    // Makes `texture` the sampled texture of the following draws.
    virtual void bind_texture(gpu_texture& texture) = 0;
    // Limits the following draws to `area` (pixels from the top left, inside
    // the frame's clip), or lets them reach the whole clip of the frame again.
    virtual void set_scissor(const std::optional<pix::recti>& area) = 0;
    // Samples the following draws' texture at the texel under each pixel's
    // centre (for pictures drawn texel for pixel, where blending the four
    // nearest texels gives the same colours at more cost), or, off, blends
    // the four nearest (the frame's default).
    virtual void set_nearest_sampling(bool on) = 0;
    // Draws `count` vertices (at most max_batch_vertices) as triangles.
    virtual void draw(const vertex* vertices, int count) = 0;
    // Ends the frame (flushes the commands to the target).
    virtual void end_frame() = 0;

    // The renderer's name, and whether it rasterises in software (then
    // animations are off).
    virtual std::string renderer_name() const = 0;
    virtual bool is_software() const = 0;
};

}  // namespace render
