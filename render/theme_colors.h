// render/theme_colors.h: the program's 17-colour palette (0x00BBGGRR words)
// and the per-byte colour arithmetic of its painted controls. Entry 12 is
// the desktop's window (edit background) colour, read from the application
// palette. Pure functions except theme_color(12) (needs a QGuiApplication).
#pragma once

#include <cstdint>

namespace ui {

using colorref = std::uint32_t;

// Theme colour `n` (0..16): 0 0xBCBCBC, 1 0x3D3D3D, 2 yellow 0x22DDEE,
// 3 window background 0x777777, 4 black, 5 red 0x4032EE, 6 green 0x99EE32,
// 7 light text 0xDDDDDD, 8 dialog text 0x222222, 9 hover 0xE9E9E9,
// 10 accent 0xEE9932, 11 dialog background 0xAAAAAA, 12 the window colour,
// 13 balloon body 0x333333, 14 button and menu text 0x111111, 15 picture
// band 0x999999, 16 menu background 0xBCBCBC. 0 for other numbers.
colorref theme_color(int n);

// Each of the four bytes of `a` and `b` averaged, truncating.
colorref average(colorref a, colorref b);

// `d` added to red, green and blue, each clamped to 0..255; the top byte kept.
colorref add_to_channels(colorref c, int d);

// `c` stepped by `d` for contrast: darker (-d) when any of red, green and
// blue exceeds 128, else lighter (+d).
colorref contrast_step(colorref c, int d);

}  // namespace ui
