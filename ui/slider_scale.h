// ui/slider_scale.h: the arithmetic of the slider controls, apart from their
// widgets. A linear slider stores the digits typed into its box; a squared
// slider maps trackbar positions -100..100 onto its value range so that
// values near zero get most of the travel. Pure functions, any thread.
#pragma once

#include <climits>
#include <string>
#include <string_view>

namespace ui::slider_scale {

// Every ASCII digit of `text`, in order, as one decimal number; other
// characters are skipped ("12a3" -> 123, "" -> 0). Saturates at INT_MAX
// instead of overflowing.
int digits_value(std::string_view text);

// Whether a linear slider's box showing `box_text` must be rewritten to show
// `value`: true when the box is empty or its digits give another number
// ("040" shows 40 and is left alone).
bool box_needs_text(std::string_view box_text, int value);

// The value of squared-scale position `position` (-100..100):
// (position / 100)^2 times `minimum` below 0, else times `maximum`.
double squared_value(int position, double minimum, double maximum);

// The position that shows `value` on a squared scale ending at `maximum`
// (the same end serves both signs): sqrt(|value / maximum|) * 100 rounded,
// halves away from zero, negated for negative values. 0 for a `maximum` of
// 0; values outside the range give positions outside -100..100, which the
// trackbar clamps.
int squared_position(double value, double maximum);

// `value` with two decimals ("%.2f"), as the squared slider's box shows it.
std::string two_decimals(double value);

}  // namespace ui::slider_scale
