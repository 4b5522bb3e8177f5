// foundation/text_format.h: printf-style formatting into strings, the text
// of a duration, and the reading of numbers out of loosely formatted texts
// ("1/250", " + 7", "-2.5E-3"). Numbers are read without the C library, so
// no locale changes them. Pure functions, any thread.
#pragma once

#include "foundation/text.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace str {

// `format` with `arguments` formatted by the C library ("%s" texts are UTF-8
// and copied as bytes). Empty when the C library rejects the format or
// memory runs out.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_v(const char* format, va_list arguments);

// Writes the text of a duration into `out` and returns `out`: "h:mm:ss"
// from an hour on (3725 -> "1:02:05", 90000 -> "25:00:00"), "m:ss" from a
// minute on (65 -> "1:05"), else the plain seconds ("7"). Never writes more
// than 32 bytes, terminator included.
const char* format_duration(std::int32_t seconds, char (&out)[32]);

// Every ASCII digit of the range, in order, as one decimal number; other
// bytes are skipped ("1/250" -> 1250, "" -> 0). Wraps around modulo 2^32
// on overflow.
std::int32_t parse_digits(text_range text);

// The number at the start of the range: blanks, an optional sign, blanks,
// digits, an optional '.' and digits, an optional 'e'/'E', sign and digits;
// reading stops at the first byte that fits none ("12abc" -> 12, "5." -> 5,
// "1e" -> 1, ".5" -> 0.5). 0 when there is no number. Never reads past the
// range.
double parse_double(text_range text);

}  // namespace str
