// catalogue/place_line.h: the lines of the offline place tables
// "countries.txt", "states.txt" and "locations.txt" (UTF-8, one record per
// line, fields separated by tabs).
//
//   countries.txt  code, name, up to ten further names or codes
//   states.txt     country code, state code, state name
//   locations.txt  id, latitude, longitude, state code, country code,
//                  a number (not used), name, further names
//
// A line splits at every tab into at most 64 fields; the 64th takes the
// rest of the line, tabs included. Field texts are used trimmed of ASCII
// white space, so a '\r' before the line end disappears. Pure functions over
// the caller's bytes, any thread; nothing here allocates.
#pragma once

#include "foundation/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace te {

inline constexpr std::size_t max_place_fields = 64;
// Fields of a locations.txt line from which names start.
inline constexpr std::size_t first_name_field = 6;

// The fields of one line, as ranges into it (untrimmed).
struct place_fields {
    std::array<str::text_range, max_place_fields> field;
    std::size_t count = 0;

    // Field `i` trimmed; the null range when the line has no such field.
    str::text_range text(std::size_t i) const { return i < count ? str::trim(field[i]) : str::text_range(); }
};

// Splits `line` (without its '\n') at tabs. An empty line gives one empty
// field.
place_fields split_place_fields(str::text_range line);

// The meaning of one locations.txt line, as ranges into it.
struct place_line {
    std::uint32_t id = 0;     // the digits of field 0
    double latitude = 0;      // degrees, -90 to 90
    double longitude = 0;     // degrees, -180 to 180
    str::text_range state_code;
    str::text_range country_code;
    str::text_range name;     // field 6, never empty
};

// The place of a locations.txt line; none when it has fewer than 7 fields,
// when field 1 or 2 is not a plain decimal number within the latitude or
// longitude range, or when its name (field 6) is empty.
[[nodiscard]] std::optional<place_line> parse_place_line(const place_fields& fields);

// A coordinate field: the whole trimmed text must be one decimal number
// ("-12.5", "3e1"; no "nan", "inf" or hex) whose magnitude is at most
// `limit`. None otherwise.
[[nodiscard]] std::optional<double> parse_coordinate(str::text_range text, double limit);

// The 4-byte search key of a name: its first four characters (UTF-8 of one
// to three bytes, anything else '?' per byte, see str::read_unit), each
// folded by str::fold_char to one byte (the low byte of the folded value),
// packed first byte highest so that keys order like their bytes. Unused
// bytes are zero. The name is trimmed first.
std::uint32_t name_prefix_key(str::text_range name);

}  // namespace te
