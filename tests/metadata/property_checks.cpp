// tests/metadata/property_checks.cpp: helpers for property set assertions.
#include "property_checks.h"

#include "metadata/property_key.h"

namespace test_properties {

// Builds dates from calendar fields and copies Tag texts out of a property set, so that assertions
// can compare plain values.
te::date_t civil(int year, int month, int day, int hour, int minute, int second)
{
    te::civil_time t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return te::date_t::from_civil(t).value();
}

std::vector<std::string> tags_of(const prop::set& set)
{
    // Each text is copied into an owned string, independent of the set's pointers.
    std::vector<std::string> tags;
    for (const char* t : set.strings_of(prop::tag))
        tags.emplace_back(t);
    return tags;
}

}  // namespace test_properties
