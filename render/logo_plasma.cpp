// render/logo_plasma.cpp: plasma frames and their palettes.
#include "render/logo_plasma.h"

#include "foundation/arithmetic.h"

#include <cmath>

namespace render {

// Computes the logo's plasma as 8-bit palette indices and mixes the palette that colours them.
// Both halves read one cosine table, built on first use and shared afterwards. The pattern depends
// only on the phase counters and the colours only on the level, so a mood change leaves the
// indices alone.
const std::array<int, 256>& logo_cosine_table()
{
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<int>(std::cos(i * 2 * M_PI / 128) * 127 + 128);
        return t;
    }();
    return table;
}

std::array<logo_colour, 256> logo_palette(int level)
{
    const auto& t = logo_cosine_table();
    const int a = level;
    std::array<logo_colour, 256> palette{};
    for (int j = 0; j < 256; ++j) {
        const int tj = t[j], u = t[(j + 32) % 256], v = t[(j + 64) % 256];
        // At j = 0 the three entries are 255, 128 and 1, so d is 384. Level 0 then gives red 1,
        // green 128, blue 255, while at level 40 blue is 384 x 1440 / 4320 = 128.
        const int d = tj + u + v;
        const int red = te::mul_div(d, 32 * a, 4320) + te::mul_div(v, 40 - a, 40);
        const int green = te::mul_div(d, 34 * a, 4320) + te::mul_div(u, 40 - a, 40);
        const int blue = te::mul_div(d, 36 * a, 4320) + te::mul_div(tj, 40 - a, 40);
        palette[j] = {static_cast<std::uint8_t>(red & 0xFF), static_cast<std::uint8_t>(green & 0xFF),
                      static_cast<std::uint8_t>(blue & 0xFF)};
    }
    return palette;
}

void plasma_phases::render(std::uint8_t* bits, int stride, int height)
{
    const auto& t = logo_cosine_table();
    // Halving the counters makes a step of 1 move the pattern every second frame. Unsigned wrap is
    // seamless: 0 - 2 halves to an index of 255, one before 0.
    const unsigned a1 = (m_phase1 >> 1) % 256, a2 = (m_phase2 >> 1) % 256;
    const unsigned a3 = (m_phase3 >> 1) % 256, a4 = (m_phase4 >> 1) % 256;
    for (int r = 0; r < height; ++r) {
        const int row_part = t[(a2 + r) % 256] + t[(a4 + 2 * r) % 256];
        std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(r) * stride;
        // Four entries of 1..255 divided by 4 stay within a byte.
        for (int x = 0; x < stride; ++x)
            row[x] = static_cast<std::uint8_t>((t[(a1 + 3 * x) % 256] + t[(a3 + x) % 256] + row_part) / 4);
    }
    m_phase2 -= 1;
    m_phase4 += 1;
    m_phase3 += 2;
    m_phase1 -= 2;
}

int next_logo_level(int level, bool busy, bool animate)
{
    if (!animate)
        return busy ? 0 : logo_calm_level;
    if (busy && level > 0)
        return level - 1;
    if (!busy && level < logo_calm_level)
        return level + 1;
    // Holding at either end reports no change, so the caller skips the palette rebuild.
    return level;
}

}  // namespace render
