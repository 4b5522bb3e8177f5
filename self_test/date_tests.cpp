// self_test/date_tests.cpp: the self-tests of dates travelling between
// calendar dates, stored property values and the search language. They run
// under the day-first locale en_GB, not the user's, so that "14/09/2012"
// reads the same on every machine.
#include "self_test/test_bodies.h"

#include "catalogue/search.h"
#include "catalogue/search_matcher.h"
#include "foundation/date.h"
#include "media/image_signature.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "platform/date_locale.h"
#include "self_test/assertions.h"

#include <string>

namespace te {
namespace {

constexpr char date_test_locale[] = "en_GB";

// The calendar day at midnight, as a FILETIME taken unchanged (no zone).
date_t midnight_of(int year, int month, int day)
{
    civil_time day_start;
    day_start.year = year;
    day_start.month = month;
    day_start.day = day;
    const std::optional<date_t> date = date_t::from_civil(day_start);
    if (!date)
        throw self_test_failure(std::string("Test - date: no such day"));
    return *date;
}

// Whether `query` matches a file whose only property is Created = `created`.
bool date_query_matches(const search_matcher& matcher, date_t created)
{
    prop::set properties;
    properties.set_date(prop::created, created);
    return matcher.match(file_path(), properties, image_signature{}, nullptr) != match_none;
}

}  // namespace

void test_parse_searches()
{
    const platform::date_locale::scoped_user day_first(date_test_locale);
    const search_matcher matcher(search_t::parse("14/09/2012"));
    should_equal_bool(true, date_query_matches(matcher, midnight_of(2012, 9, 14)), "date", "Test");
    should_equal_bool(false, date_query_matches(matcher, midnight_of(2012, 9, 13)), "date", "Test");
}

void test_convert_date_to_property()
{
    const platform::date_locale::scoped_user day_first(date_test_locale);
    const date_t taken = midnight_of(2007, 11, 9);
    const date_t stored = date_t::from_seconds_since_2000(taken.to_seconds_since_2000());
    should_equal(taken.to_date_text(/*short_form=*/true), stored.to_date_text(/*short_form=*/true), "Date");
    prop::set properties;
    properties.set_date(prop::created, taken);
    should_equal(taken.to_date_text(/*short_form=*/true), properties.text(prop::created, /*approximate=*/false),
                 "Date from property set.");
}

}  // namespace te
