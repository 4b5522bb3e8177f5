// render/vertex.h: what the canvas hands the GPU: 36-byte vertices (position
// as fractions of the canvas, texture coordinate, colour) and the four pixel
// shader roles a batch of them is drawn with. Plain values.
#pragma once

#include <cstdint>

namespace render {

// A colour of a drawing operation: red, green, blue, alpha, each 0..1.
struct color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    // The same colour with alpha `alpha`.
    color with_alpha(float alpha) const { return {r, g, b, alpha}; }
};

// Operations skip colours whose alpha is below this.
inline constexpr float min_visible_alpha = 0.01f;

inline bool is_visible(const color& c)
{
    return c.a >= min_visible_alpha;
}

struct vertex {
    float x = 0, y = 0, z = 0;  // pixel x / canvas width, pixel y / height (y down), 0
    float u = 0, v = 0;         // texture coordinate, 0..1; 0 when untextured
    float r = 0, g = 0, b = 0, a = 0;
};
static_assert(sizeof(vertex) == 36, "the vertex layout the shaders read");

// The pixel shader roles. colour: the vertex colour; texture: texture
// sample x colour; glyph: the colour with alpha = sample alpha x colour
// alpha; yuv: a packed Y (red), U (green), V (blue) sample turned into RGB
// (BT.601, limited range) x colour.
enum class pixel_shader : std::uint8_t { colour, texture, glyph, yuv };

// The most vertices one draw call takes (the vertex buffer's size).
inline constexpr int max_batch_vertices = 1024;

}  // namespace render
