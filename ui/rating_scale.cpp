// ui/rating_scale.cpp: star rating arithmetic.
#include "ui/rating_scale.h"

#include "ui/number_text.h"

#include <algorithm>

namespace ui::rating_scale {

int star_at(int x)
{
    // Division truncates toward zero, so x from -17 to -1 also gives star 1, while -18 gives 0,
    // which box_text turns into an empty text.
    return x / star_pitch + 1;
}

std::string box_text(int rating)
{
    return rating < 1 ? std::string() : std::to_string(rating);
}

int stored_rating(std::string_view text)
{
    return std::clamp(::ui::leading_int(text), 0, max_rating);
}

int filled_stars(int rating, int hover_rating)
{
    return std::clamp(hover_rating >= 0 ? hover_rating : rating, 0, max_rating);
}

}  // namespace ui::rating_scale
