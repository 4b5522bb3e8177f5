// catalogue/place_line.cpp: splitting and reading place table lines.
#include "catalogue/place_line.h"

#include "foundation/fold.h"
#include "foundation/text_format.h"

#include <charconv>
#include <cmath>

namespace te {

place_fields split_place_fields(str::text_range line)
{
    place_fields fields;
    const char* start = line.begin;
    for (const char* p = line.begin; p != line.end; ++p) {
        // With 63 fields filled, further tabs no longer split, which leaves the last place in the
        // array for the rest of the line below.
        if (*p != '\t' || fields.count + 1 == max_place_fields)
            continue;
        fields.field[fields.count++] = {start, p};
        start = p + 1;
    }
    // The text after the last split is a field even when it is empty: "a", tab gives two fields.
    fields.field[fields.count++] = {start, line.end};
    return fields;
}

std::optional<double> parse_coordinate(str::text_range text, double limit)
{
    const str::text_range trimmed = str::trim(text);
    if (trimmed.empty())
        return std::nullopt;
    const char* first = trimmed.begin;
    // from_chars reads a leading '-' but rejects a '+', so the '+' is stepped over first.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, trimmed.end, value, std::chars_format::general);
    // The end check turns away trailing text such as "12.5N". The general format also reads "nan"
    // and "inf", and a NaN would pass the limit comparison, hence the isfinite test.
    if (error != std::errc() || end != trimmed.end || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    return value;
}

std::optional<place_line> parse_place_line(const place_fields& fields)
{
    if (fields.count <= first_name_field)
        return std::nullopt;
    const std::optional<double> latitude = parse_coordinate(fields.field[1], 90);
    const std::optional<double> longitude = parse_coordinate(fields.field[2], 180);
    const str::text_range name = fields.text(first_name_field);
    if (!latitude || !longitude || name.empty())
        return std::nullopt;
    place_line line;
    line.id = static_cast<std::uint32_t>(str::parse_digits(fields.field[0]));
    line.latitude = *latitude;
    line.longitude = *longitude;
    line.state_code = fields.text(3);
    line.country_code = fields.text(4);
    line.name = name;
    return line;
}

std::uint32_t name_prefix_key(str::text_range name)
{
    const str::text_range trimmed = str::trim(name);
    std::uint32_t key = 0;
    int shift = 24;
    // read_unit moves p on by one character; the shift steps 24, 16, 8, 0 and ends the loop after
    // four. Folded bytes 0x61 and 0x62 alone give 0x61620000, so a shorter name sorts before its
    // own continuations.
    for (const char* p = trimmed.begin; p != trimmed.end && shift >= 0; shift -= 8) {
        const int folded = str::fold_char(str::read_unit(p, trimmed.end));
        key |= static_cast<std::uint32_t>(folded & 0xFF) << shift;
    }
    return key;
}

}  // namespace te
