// self_test/place_tests.cpp: the self-tests of the offline place lookup over
// the program's own place table (GeoNames cities1000, with states): the
// nearest place to a position, a place by its number, and the place search
// narrowed by a country's name or code.
//
// The table holds towns and city districts only, no landmarks or streets:
// by St Paul's Cathedral the nearest place is the City of London, on
// Eastern Parkway in Brooklyn it is East Flatbush, and "london canada"
// finds London, Ontario (Londonderry Station is no town). Result lines name
// the state between the place and its country, as the table gives it.
#include "self_test/test_bodies.h"

#include "catalogue/location_cache.h"
#include "self_test/assertions.h"

#include <string>
#include <vector>

namespace te {
namespace {

struct closest_place_case {
    double latitude;
    double longitude;
    const char* expected;
};

constexpr closest_place_case closest_places[] = {
    {51.5142, -0.0985, "City of London"},  // St Paul's Cathedral
    {-30.515, 151.665, "Armidale"},
    {-26.204444, 28.045556, "Johannesburg"},
    {-33.45, -70.666667, "Santiago"},
    {40.664167, -73.938611, "East Flatbush"},  // Eastern Parkway, Brooklyn
    {39.913889, 116.391667, "Beijing"},
};

struct typed_place_case {
    const char* typed;
    const char* expected;
};

constexpr typed_place_case typed_places[] = {
    {"london", "London, England, United Kingdom"},
    {"london canada", "London, Ontario, Canada"},
    {"armi aust", "Armidale, New South Wales, Australia"},
    {"birm gb", "Birmingham, England, United Kingdom"},
    {"king pru usa", "King of Prussia, Pennsylvania, United States"},
};

}  // namespace

void test_find_closest_location()
{
    location_cache places;
    places.ensure_loaded();
    for (const closest_place_case& c : closest_places)
        should_equal(c.expected, places.find_closest(c.latitude, c.longitude).name.c_str(), "City");
}

void test_find_location()
{
    location_cache places;
    places.ensure_loaded();
    should_equal("City of London", places.find_id(2643741).name.c_str(), "City");
    should_equal("King of Prussia", places.find_id(5196220).name.c_str(), "City");
    const home_location here;  // central London, no country yet
    for (const typed_place_case& c : typed_places) {
        const std::vector<text_parts> lines = places.auto_complete(c.typed, 8, here);
        should_equal(c.expected, lines.empty() ? std::string() : lines.front().to_query_text(false), "City");
    }
}

}  // namespace te
