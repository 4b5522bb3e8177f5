// render/gl_backend.h: the OpenGL 3.3 core backend of the canvas. Made and
// used while one GL context is current (the render window's or an offscreen
// one); the context must outlive it. The four pixel shader roles are GLSL
// 330 programs from the renderer's resources; the texture role has a second
// program for opaque pictures sampled nearest, which llvmpipe can draw as a
// copy of the picture's rows (picture.vert). Consecutive draws with the
// same shader and texture (batches split only by the vertex limit) go to
// the GPU as one draw call from one streamed vertex buffer. Textures of formats BGRX and alpha8
// read back as opaque colour and as alpha coverage through the texture
// swizzle, so the shaders see every format alike.
// User-interface thread only.
#pragma once

#include "platform/result.h"
#include "render/gpu_backend.h"

#include <memory>
#include <string>

class QOpenGLContext;

namespace render {

class gl_backend final : public gpu_backend_i {
public:
    // A backend for the current context; a failure, with its cause, when
    // there is none (ENODEV), it is not OpenGL 3.3 core or later (ENOTSUP)
    // or a shader does not compile (EINVAL).
    [[nodiscard]] static platform::result<std::unique_ptr<gl_backend>> make();
    ~gl_backend() override;

    std::shared_ptr<gpu_texture> create_texture(int width, int height, texture_format format, const void* pixels,
                                                int row_pitch) override;
    void update_texture(gpu_texture& texture, int x, int y, int width, int height, const void* pixels,
                        int row_pitch) override;
    void begin_frame(int width, int height, const color& clear, const std::optional<pix::recti>& clip) override;
    void set_blending(bool on) override;
    void set_shader(pixel_shader shader) override;
    void bind_texture(gpu_texture& texture) override;
    void set_scissor(const std::optional<pix::recti>& area) override;
    void set_nearest_sampling(bool on) override;
    void draw(const vertex* vertices, int count) override;
    void end_frame() override;
    std::string renderer_name() const override;
    bool is_software() const override;

    // The GL draw calls made since the last begin_frame.
    int draw_calls() const { return m_draw_calls; }

    struct state;

private:
    explicit gl_backend(std::unique_ptr<state> s);
    // Draws the pending vertices with the current shader and texture.
    void flush();
    std::unique_ptr<state> m_state;
    int m_draw_calls = 0;

    // Sets GL's scissor to `area` (pixels from the top left), or off.
    void apply_scissor(const std::optional<pix::recti>& area);
};

}  // namespace render
