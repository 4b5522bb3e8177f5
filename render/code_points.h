// render/code_points.h: UTF-8 text decoded into code points for measuring
// and drawing. Every character is one unit, characters outside the BMP
// (emoji) included, so they are never split into surrogate halves. Pure
// functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

// The longest text, in code points, that the canvas measures or draws; the
// rest of a longer text is ignored.
inline constexpr std::size_t max_drawn_code_points = 2000;

// Decodes `text` into at most `limit` code points. Well-formed 1- to 4-byte
// sequences give their character; any other byte (a stray continuation
// byte, a bad lead byte, an overlong form, a surrogate, a value above
// U+10FFFF, a sequence cut short) gives '?' and consumes one byte. Decoding
// stops at a NUL byte.
std::u32string decode_code_points(std::string_view text, std::size_t limit = max_drawn_code_points);

}  // namespace ui
