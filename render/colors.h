// render/colors.h: the program's colours at the Qt boundary. The model keeps
// GDI's 0x00BBGGRR colour words and 0xAARRGGBB words for translucent
// painting; both become QColor only here. Pure functions, any thread.
#pragma once

#include <QColor>

#include <cstdint>

namespace ui {

// The opaque colour of a 0x00BBGGRR word; the top byte is ignored.
QColor qcolor_from_colorref(std::uint32_t colorref);

// The colour of a 0xAARRGGBB word, alpha included.
QColor qcolor_from_argb(std::uint32_t argb);

}  // namespace ui
