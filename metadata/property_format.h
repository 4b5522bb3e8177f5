// metadata/property_format.h: the unit formatters behind key_val::format.
//
// Sizes, durations, sample rates, megapixels and dates as display texts,
// the rounding steps that grouping shares with them, and the reading of
// number pairs such as "3/12". Numbers are written with std::to_chars, so
// the texts never depend on the C locale ('.' is always the decimal point);
// only the exact date text follows the user's locale. Every writer into a
// caller's buffer stops at `size` - 1 bytes and always ends the text with a
// NUL. Pure functions, any thread.
#pragma once

#include "foundation/date.h"

#include <cstdint>
#include <utility>

namespace prop {

// Bytes as "1kb", "1.5mb", "3gb" (no blank before the unit; below 1024
// bytes shows as 1kb). `approximate` rounds by round_size and drops the
// tenths. Returns `out`.
char* format_size(std::uint64_t bytes, char* out, int size, bool approximate);

// `bytes` rounded to the nearest multiple of a coarse step (1 KiB, 10 KiB,
// 100 KiB, 1 MiB, ... 100 GiB, 1 TiB by magnitude), halves up; negative
// values and values below 1024 unchanged.
std::int64_t round_size(std::int64_t bytes);

// Exact: "1:02:05", "1:05", "7"; approximate: "50 seconds", "60 minutes",
// "3 hours"; 0 gives the empty text. Returns `out`.
char* format_duration(int seconds, char* out, int size, bool approximate);

// "44.1kHz" (approximate "44kHz"), "48kHz", "1000Hz"; 0 or less gives the
// empty text. Returns `out`.
char* format_sample_rate(int hertz, char* out, int size, bool approximate);

// "0.1", "0.5" or a nicely rounded whole number, followed by " megapixels"
// unless `compact`; 0 or less gives the empty text. Returns `out`.
char* format_megapixels(double megapixels, char* out, int size, bool compact);

// Approximate: "July 2019" (English month, calendar year). Exact: the
// user's short date form when the date is plausible, else the empty text.
// Returns `out`.
const char* format_date(te::date_t date, char* out, int size, bool approximate);

// "2019-7-14" (no zero padding) for a plausible date, else the empty text.
// `out` holds 64 bytes. Returns `out`.
const char* format_ymd(te::date_t date, char* out);

// x rounded to 1 or 2 significant digits: below 5 as is, then to tens,
// hundreds or thousands (1/125 -> 100, 12.4 -> 10, 250 -> 300).
int round_nicely(double x);

// The standard f-number nearest to the APEX aperture value `apex`.
double nearest_f_number(double apex);

// A megapixel value in tenths at the precision format_megapixels shows; 0
// for 0 or less.
int megapixel_step(float megapixels);

// "3/12" -> (3, 12); a text of only digits, '.' and ',' -> (its digits as
// one number, 0), so "7" -> (7, 0) and "1.5" -> (15, 0); anything else,
// including a null text -> (0, 0) unless it begins with two integers
// separated by '/'.
std::pair<int, int> parse_pair(const char* text);

}  // namespace prop
