// ui/text_parts_drawing.h: the painting of highlighted lines
// (te::text_parts) in auto-complete lists: keys in a softer colour followed
// by ": ", plain text in the button text colour, matched text on the
// highlight background, gaps as 16 pixels of space. Nothing is clipped at
// the right edge. User-interface thread only.
#pragma once

#include "foundation/text_parts.h"
#include "media/geometry.h"
#include "render/theme_colors.h"

#include <string_view>

class QPainter;

namespace ui {

class draw_context;

// Draws `text` (UTF-8) in the painter's font at the left edge of `r`,
// centred vertically, in `colour`; when `background` is not 0 the text's
// cell is filled with it first (0 means none, so black cannot be one).
// Returns the text's width plus 1. The painter's background settings are
// left as they were.
int draw_text_span(QPainter& painter, std::string_view text, const pix::recti& r, colorref colour, colorref background);

// Draws `line` from the left of `r`, piece by piece.
void draw_text_parts(draw_context& context, const te::text_parts& line, const pix::recti& r);

}  // namespace ui
