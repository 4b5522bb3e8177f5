// render/recording_backend.cpp: the backend that only records.
#include "render/recording_backend.h"

#include <algorithm>

namespace render {

// Turns each request into a list entry instead of drawing it. State changes and draws go into
// m_calls in order of arrival and last until the next begin_frame, while uploads, serials and the
// count of ended frames run on across frames. Pixels and vertices are not kept, only boxes and
// counts.
std::shared_ptr<gpu_texture> recording_backend::create_texture(int width, int height, texture_format format,
                                                               const void* pixels, int)
{
    // Refused before the serial advances, so a failed creation does not count in textures_made().
    if (width <= 0 || height <= 0)
        return nullptr;
    auto made = std::make_shared<texture>(width, height, format, ++m_serial);
    if (pixels)
        m_uploads.push_back({made->serial, 0, 0, width, height});
    return made;
}

void recording_backend::update_texture(gpu_texture& t, int x, int y, int width, int height, const void*, int)
{
    // The cast is unchecked: t must be a texture of this class.
    m_uploads.push_back({static_cast<texture&>(t).serial, x, y, width, height});
}

void recording_backend::begin_frame(int, int, const color& clear, const std::optional<pix::recti>& clip)
{
    // Emptied here and not in end_frame, so a finished frame's calls can still be read.
    m_calls.clear();
    m_clear = clear;
    m_clip = clip;
}

void recording_backend::set_blending(bool on)
{
    m_calls.push_back({call::blending, pixel_shader::colour, 0, 0, on, std::nullopt});
}

void recording_backend::set_shader(pixel_shader shader)
{
    m_calls.push_back({call::set_shader, shader, 0, 0, true, std::nullopt});
}

void recording_backend::bind_texture(gpu_texture& t)
{
    m_calls.push_back({call::bind, pixel_shader::colour, static_cast<texture&>(t).serial, 0, true, std::nullopt});
}

void recording_backend::set_scissor(const std::optional<pix::recti>& area)
{
    m_calls.push_back({call::scissor, pixel_shader::colour, 0, 0, true, area});
}

void recording_backend::set_nearest_sampling(bool on)
{
    m_calls.push_back({call::sampling, pixel_shader::colour, 0, 0, on, std::nullopt});
}

void recording_backend::draw(const vertex*, int count)
{
    m_calls.push_back({call::draw, pixel_shader::colour, 0, count, true, std::nullopt});
}

void recording_backend::end_frame()
{
    ++m_frames_ended;
}

int recording_backend::draw_calls() const
{
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(),
                                          [](const call& c) { return c.kind == call::draw; }));
}

int recording_backend::merged_draw_calls() const
{
    int merged = 0;
    // Starts true so that a draw with no call before it counts. For example bind, draw, draw,
    // scissor, draw gives 2.
    bool state_changed = true;
    for (const call& c : m_calls) {
        if (c.kind != call::draw) {
            // Set even when the call repeats the current value, since values are not compared.
            state_changed = true;
            continue;
        }
        merged += state_changed ? 1 : 0;
        state_changed = false;
    }
    return merged;
}

}  // namespace render
