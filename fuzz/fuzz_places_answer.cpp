// Fuzz target: what the places web service answers (autocomplete and
// details). Any bytes must be read without crashing, every match range
// read lies within its description, and a coordinate read is in range.
#include "web/places_answers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const auto predictions = te::read_predictions(answer);
    for (const auto& prediction : predictions)
        for (const auto& [begin, end] : prediction.matches)
            if (begin > end || end > prediction.description.size())
                std::abort();
    (void)te::prediction_lines(predictions);
    const te::place_details place = te::read_place_details(answer);
    if (place.latitude != 180 && (place.latitude < -90 || place.latitude > 90))
        std::abort();
    return 0;
}
