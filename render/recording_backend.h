// render/recording_backend.h: a backend that draws nothing and records what
// the canvas asks of it: the textures made and updated, and per frame the
// sequence of shader changes, texture binds and draws. Batching tests and
// the batching benchmark run on it without a GPU.
#pragma once

#include "render/gpu_backend.h"

#include <string>
#include <vector>

namespace render {

class recording_backend final : public gpu_backend_i {
public:
    // One texture upload: the texture's serial number and the box.
    struct upload {
        int texture = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // One call of the frame: a shader change, a texture bind, a draw, a
    // change of blending, of the scissor or of the sampling.
    struct call {
        enum kind_t { set_shader, bind, draw, blending, scissor, sampling } kind;
        pixel_shader shader = pixel_shader::colour;  // for set_shader
        int texture = 0;                             // serial, for bind
        int count = 0;                               // vertices, for draw
        bool blend = true;                           // for blending; for sampling: nearest
        std::optional<pix::recti> area;              // for scissor
    };

    // A recorded texture; `serial` counts from 1 in order of creation.
    class texture final : public gpu_texture {
    public:
        texture(int width, int height, texture_format format, int serial)
            : gpu_texture(width, height, format), serial(serial) {}
        const int serial;
    };

    // `software` sets what is_software() answers.
    explicit recording_backend(bool software = false) : m_software(software) {}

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
    std::string renderer_name() const override { return "recording"; }
    bool is_software() const override { return m_software; }

    // The colour the last frame was cleared to.
    const color& clear_colour() const { return m_clear; }
    // The rectangle the last frame was limited to; none for the whole frame.
    const std::optional<pix::recti>& clip() const { return m_clip; }
    // The calls of the last frame, in order.
    const std::vector<call>& calls() const { return m_calls; }
    // The number of draws of the last frame.
    int draw_calls() const;
    // The draw calls a GL backend makes of them: consecutive draws without
    // another call (a change of shader, texture, blending, scissor or
    // sampling) between them are one.
    int merged_draw_calls() const;
    // Every upload since construction, and the textures made.
    const std::vector<upload>& uploads() const { return m_uploads; }
    int textures_made() const { return m_serial; }
    int frames_ended() const { return m_frames_ended; }

private:
    bool m_software;
    int m_serial = 0;
    int m_frames_ended = 0;
    std::vector<call> m_calls;
    color m_clear{0, 0, 0, 1};
    std::optional<pix::recti> m_clip;
    std::vector<upload> m_uploads;
};

}  // namespace render
