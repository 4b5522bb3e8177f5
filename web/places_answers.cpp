// web/places_answers.cpp: autocomplete and details answers.
#include "web/places_answers.h"

#include "foundation/text.h"

#include <algorithm>
#include <optional>

namespace te {
namespace {

// Returns at least 1 even for a continuation or invalid byte, so the loop in character_to_byte
// advances on every step.
std::size_t character_length(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// The number of `v`, when it is one; nullopt otherwise.
std::optional<double> number_of(const util::json::value& v)
{
    if (v.kind == util::json::kind_integer)
        return v.integer;
    if (v.kind == util::json::kind_real)
        return v.real;
    // No value rather than 0, because 0 is a valid latitude and longitude; read_place_details then
    // leaves its default in place.
    return std::nullopt;
}

std::int64_t whole_number(const util::json::value& v)
{
    if (v.kind == util::json::kind_integer)
        return v.integer;
    // The bounds come before the cast because converting a double that does not fit the integer
    // type is undefined; NaN fails both comparisons. The fraction is dropped, so 2.9 gives 2.
    if (v.kind == util::json::kind_real && v.real > -1e15 && v.real < 1e15)
        return static_cast<std::int64_t>(v.real);
    return 0;
}

}  // namespace

std::size_t character_to_byte(std::string_view text, std::int64_t characters)
{
    std::size_t at = 0;
    for (std::int64_t n = 0; n < characters && at < text.size(); ++n)
        at += character_length(static_cast<unsigned char>(text[at]));
    // A text cut inside its last character can carry the position past the end: for the two bytes
    // 61 E2, two characters step to 1 and then 4, and 2 is returned.
    return std::min(at, text.size());
}

std::vector<place_prediction> read_predictions(const std::string& answer)
{
    const util::json::value root = util::json::parse(answer);
    std::vector<place_prediction> out;
    for (const util::json::value& element : root.member_array("predictions")) {
        place_prediction prediction;
        prediction.description = element["description"].text;
        prediction.place_id = element["place_id"].text;
        for (const util::json::value& match : element.member_array("matched_substrings")) {
            const std::int64_t offset = whole_number(match["offset"]);
            const std::int64_t length = whole_number(match["length"]);
            const std::size_t begin = character_to_byte(prediction.description, offset);
            // Offset and length are added as characters and converted together from the start of
            // the text, since a byte length depends on the characters covered. In "Café Roma",
            // offset 5 and length 4 give bytes 6 to 10, as the é takes two. A negative length
            // counts as 0 and gives an empty range.
            const std::size_t end = character_to_byte(prediction.description, offset + std::max<std::int64_t>(length, 0));
            prediction.matches.emplace_back(begin, std::max(begin, end));
        }
        out.push_back(std::move(prediction));
    }
    return out;
}

std::vector<text_parts> prediction_lines(const std::vector<place_prediction>& predictions)
{
    std::vector<text_parts> lines;
    for (const place_prediction& prediction : predictions) {
        text_parts line;
        std::vector<str::text_range> ranges;
        // The ranges are pointers into the description held by `predictions`, so that string must
        // stay unchanged while the line is split.
        const char* base = prediction.description.data();
        for (const auto& [begin, end] : prediction.matches)
            ranges.push_back(str::text_range(base + begin, base + end));
        text_parts::split_at_matches(line.parts,
                                     str::text_range(base, base + prediction.description.size()), std::move(ranges));
        line.text = prediction.place_id;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string address_component(const util::json::value& result, const char* type)
{
    for (const util::json::value& component : result.member_array("search_components")) {
        // An element of "types" that is not a string is skipped. The first component with a
        // matching type decides the result, even when its "long_name" is empty.
        for (const util::json::value& name : component.member_array("types"))
            if (name.kind == util::json::kind_string && str::icmp(name.text.c_str(), type) == 0)
                return component["long_name"].text;
    }
    return {};
}

place_details read_place_details(const std::string& answer)
{
    const util::json::value root = util::json::parse(answer);
    const util::json::value& result = root["result"];
    place_details place;
    place.formatted = result["formatted_search"].text;
    place.city = address_component(result, "locality");
    place.state = address_component(result, "administrative_area_level_2");
    place.country = address_component(result, "country");
    const util::json::value& location = result["geometry"]["location"];
    const auto latitude = number_of(location["lat"]);
    const auto longitude = number_of(location["lng"]);
    if (latitude && *latitude >= -90 && *latitude <= 90)
        place.latitude = *latitude;
    // 180 itself is left out because it marks an unset coordinate, while -180 is kept. Each
    // coordinate is checked on its own, so one can be set while the other stays at 180, which
    // place_details::empty treats as having no position.
    if (longitude && *longitude >= -180 && *longitude < 180)
        place.longitude = *longitude;
    return place;
}

}  // namespace te
