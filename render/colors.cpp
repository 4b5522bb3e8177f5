// render/colors.cpp: colour words to QColor.
#include "render/colors.h"

namespace ui {

QColor qcolor_from_colorref(std::uint32_t colorref)
{
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

QColor qcolor_from_argb(std::uint32_t argb)
{
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

}  // namespace ui
