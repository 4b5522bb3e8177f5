// ui/number_text.cpp: reading number box texts.
#include "ui/number_text.h"

#include <algorithm>
#include <climits>

namespace ui {

int leading_int(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // One above INT_MAX, so "-2147483648" reaches INT_MIN while a positive number is cut to limit
    // - 1. Capping after each digit keeps value * 10 + 9 far inside long long, however many digits
    // follow.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), limit);
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min(value, limit - 1));
}

}  // namespace ui
