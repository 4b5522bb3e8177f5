// web/places_answers.h: the answers of the places web service read into
// values: the predictions of an autocomplete answer (a description, a
// place id and the ranges the typed text matched) and the place of a
// details answer (its formatted text, the names of its locality, its
// second administrative level and its country, and its coordinates).
// Read with the program's own forgiving JSON reader: an answer that is no
// JSON, or lacks a member, reads as empty. Pure functions, any thread.
#pragma once

#include "foundation/json_reader.h"
#include "foundation/text_parts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace te {

// One element of "predictions".
struct place_prediction {
    std::string description;
    std::string place_id;
    // The "matched_substrings" as byte ranges [begin, end) of the
    // description, each within it.
    std::vector<std::pair<std::size_t, std::size_t>> matches;
};

// The byte position of character `characters` of the UTF-8 `text`,
// counting code points (a lead byte 110xxxxx, 1110xxxx or 11110xxx begins
// a character of 2, 3 or 4 bytes; any other byte is one character); the
// text's size for a position at or past its end, 0 for a negative one.
std::size_t character_to_byte(std::string_view text, std::int64_t characters);

// The predictions of an autocomplete answer, in order.
std::vector<place_prediction> read_predictions(const std::string& answer);

// The result lines of `predictions`: the description split into plain and
// matched parts, score 0, the place id as the line's text.
std::vector<text_parts> prediction_lines(const std::vector<place_prediction>& predictions);

// The place of a details answer. Coordinates of 180 are unset.
struct place_details {
    std::string formatted;  // "result" / "formatted_search"
    std::string city;       // the "locality" component
    std::string state;      // the "administrative_area_level_2" component
    std::string country;    // the "country" component
    double latitude = 180;
    double longitude = 180;

    // True when it names nothing: no texts and a coordinate unset.
    bool empty() const
    {
        return city.empty() && state.empty() && country.empty() && (latitude == 180 || longitude == 180);
    }
};

// The place of a details answer; an error answer (no "result") gives an
// empty one.
place_details read_place_details(const std::string& answer);

// The "long_name" of the first element of `result`'s "search_components"
// whose "types" holds `type` (any letter case); empty when none does.
std::string address_component(const util::json::value& result, const char* type);

}  // namespace te
