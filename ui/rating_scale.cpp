// ui/rating_scale.cpp: star rating arithmetic.
#include "ui/rating_scale.h"

#include <algorithm>
#include <cctype>

namespace te::ui::rating_scale {

int star_at(int x)
{
    return x / star_pitch + 1;
}

std::string box_text(int rating)
{
    return rating < 1 ? std::string() : std::to_string(rating);
}

int stored_rating(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int value = 0;
    // Digits beyond the range only keep the value at the top.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), max_rating + 1);
    return negative ? 0 : std::min(value, max_rating);
}

int filled_stars(int rating, int hover_rating)
{
    return std::clamp(hover_rating >= 0 ? hover_rating : rating, 0, max_rating);
}

}  // namespace te::ui::rating_scale
