// foundation/letters.h: reading UTF-8 one code point at a time and telling
// letters from the rest, so that words are found in any script without
// the C locale: a letter is a code point of a Unicode letter category or a
// combining mark (the mark stays with the letter it sits on). The table is
// constant data made from the Unicode character database
// (foundation/tools/make_letter_table.py). Pure functions, any thread.
#pragma once

#include <cstdint>

namespace str {

// The code point that starts at `p` (before `end`, which must be greater),
// and `p` moved past its bytes. A byte that does not start a well-formed
// sequence (a stray continuation byte, an overlong or surrogate form, a
// sequence cut short by `end`, a value beyond U+10FFFF) gives U+FFFD and
// consumes that one byte.
char32_t read_code_point(const char*& p, const char* end);

// True for a letter or a combining mark.
bool is_letter(char32_t c);

}  // namespace str
