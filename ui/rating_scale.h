// ui/rating_scale.h: the arithmetic of the star rating control: which star
// a pointer is over, what its number box shows and what a typed text
// stores. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace ui::rating_scale {

constexpr int star_pitch = 18;  // pixels from one star to the next
constexpr int max_rating = 5;

// The star number under x (pixels from the row's left edge): x / pitch + 1,
// so 0..17 is star 1; points right of the fifth star give 6, 7 and so on.
int star_at(int x);

// The box text after a click on star `rating`: its decimal number, empty
// below 1.
std::string box_text(int rating);

// The rating a box text stores: its leading decimal number (optional sign),
// clamped to 0..5; 0 for a text that is not a number.
int stored_rating(std::string_view text);

// How many of the five stars are filled: the hovered star while the pointer
// is over the row (`hover_rating` >= 0), else `rating`; clamped to 0..5.
int filled_stars(int rating, int hover_rating);

}  // namespace ui::rating_scale
