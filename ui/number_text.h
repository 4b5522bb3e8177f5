// ui/number_text.h: how the number boxes of the dialog controls read the
// text typed into them. Pure functions, any thread.
#pragma once

#include <string_view>

namespace ui {

// The whole number at the start of `text`, as the C library reads one:
// leading blanks, an optional sign, then digits; 0 when no digit follows
// ("12ab" -> 12, "x" -> 0, " -7" -> -7). Saturates at INT_MIN and INT_MAX
// instead of overflowing.
int leading_int(std::string_view text);

}  // namespace ui
