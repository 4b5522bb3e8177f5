// ui/slider_scale.cpp: slider arithmetic.
#include "ui/slider_scale.h"

#include "foundation/arithmetic.h"
#include "foundation/text_format.h"

#include <cmath>

namespace ui::slider_scale {

// Stateless conversions between what sliders show and what they store: digit reading for whole
// numbers, a squared curve and its inverse for real ones.
int digits_value(std::string_view text)
{
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        value = value * 10 + (c - '0');
        // Stopping here keeps the next multiplication far inside long long, however long the text.
        if (value >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

bool box_needs_text(std::string_view box_text, int value)
{
    return box_text.empty() || digits_value(box_text) != value;
}

double squared_value(int position, double minimum, double maximum)
{
    const double factor = position < 0 ? minimum : maximum;
    // Position 50 with maximum 200 gives 2500 * 0.02 = 50.
    return position * position * (factor * 0.0001);
}

int squared_position(double value, double maximum)
{
    if (maximum == 0)
        return 0;
    const int position = te::round(std::sqrt(std::fabs(value / maximum)) * 100);
    return value < 0 ? -position : position;
}

std::string two_decimals(double value)
{
    return str::format("%.2f", value);
}

}  // namespace ui::slider_scale
