// render/logo_plasma.h: the animated logo's picture: an 8-bit plasma whose
// 256-colour palette mixes between a colourful look (level 0, while work
// runs or the pointer is over it) and a calm grey-blue (level 40, idle).
// Frames are palette indices from four phase counters and a cosine table;
// a change of mood rebuilds only the palette. Each logo owns its phases
// (user-interface thread only).
#pragma once

#include <array>
#include <cstdint>

namespace render {

inline constexpr int logo_calm_level = 40;

// Entry i = trunc(cos(i x 2 pi / 128) x 127 + 128): two periods, 1..255.
const std::array<int, 256>& logo_cosine_table();

// One palette entry.
struct logo_colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const logo_colour&, const logo_colour&) = default;
};

// The palette at `level` (0 colourful .. 40 calm): with t, u, v the table at
// j, j + 32, j + 64 and d = t + u + v, red = mul_div(d, 32 level, 4320) +
// mul_div(v, 40 - level, 40), green likewise with 34 and u, blue with 36
// and t; each channel keeps its low 8 bits.
std::array<logo_colour, 256> logo_palette(int level);

// The four phase counters of a plasma; all start at 0.
class plasma_phases {
public:
    // Renders one frame of `height` rows of `stride` indices from the
    // phases, then advances them (p2 - 1, p4 + 1, p3 + 2, p1 - 2).
    void render(std::uint8_t* bits, int stride, int height);

private:
    std::uint32_t m_phase1 = 0, m_phase2 = 0, m_phase3 = 0, m_phase4 = 0;
};

// The mood of the logo after a timer tick from `level`: one level step
// toward colourful while `busy`, toward calm otherwise; without `animate`
// it jumps to its end at once. A changed level needs the palette rebuilt.
[[nodiscard]] int next_logo_level(int level, bool busy, bool animate);

}  // namespace render
