// render/theme_colors.cpp: the palette and its byte arithmetic.
#include "render/theme_colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace ui {
namespace {

// Looks up palette entries and does colour arithmetic one byte at a time, with red lowest.
// contrast_step picks a direction and leaves the clamped sum to add_to_channels.
constexpr colorref fixed[17] = {0xBCBCBC, 0x3D3D3D, 0x22DDEE, 0x777777, 0x000000, 0x4032EE,
                                0x99EE32, 0xDDDDDD, 0x222222, 0xE9E9E9, 0xEE9932, 0xAAAAAA,
                                0xFFFFFF, 0x333333, 0x111111, 0x999999, 0xBCBCBC};

colorref window_colour()
{
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    return static_cast<colorref>(base.red() | base.green() << 8 | base.blue() << 16);
}

int byte_at(colorref c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

}  // namespace

colorref theme_color(int n)
{
    // Tested before the table lookup, so slot 12 of the table only keeps the later indices in
    // place.
    if (n == 12)
        return window_colour();
    return n >= 0 && n < 17 ? fixed[n] : 0;
}

colorref average(colorref a, colorref b)
{
    colorref out = 0;
    // Sums are ints, so 0xFF and 0x01 give 256, then 128, without wrapping.
    for (int shift = 0; shift < 32; shift += 8)
        out |= static_cast<colorref>((byte_at(a, shift) + byte_at(b, shift)) / 2) << shift;
    return out;
}

colorref add_to_channels(colorref c, int d)
{
    colorref out = c & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8)
        out |= static_cast<colorref>(std::clamp(byte_at(c, shift) + d, 0, 255)) << shift;
    return out;
}

colorref contrast_step(colorref c, int d)
{
    // 0x777777 (119 each) gets lighter, 0xAAAAAA (170 each) darker.
    const bool light = byte_at(c, 0) > 128 || byte_at(c, 8) > 128 || byte_at(c, 16) > 128;
    return add_to_channels(c, light ? -d : d);
}

}  // namespace ui
