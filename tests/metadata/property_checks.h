// tests/metadata/property_checks.h: small helpers for asserting on property
// sets read from sample bytes.
#pragma once

#include "foundation/date.h"
#include "metadata/property_set.h"

#include <string>
#include <vector>

namespace test_properties {

// The date of a calendar time (which must be valid).
te::date_t civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The texts of every Tag entry, in set order.
std::vector<std::string> tags_of(const prop::set& set);

}  // namespace test_properties
