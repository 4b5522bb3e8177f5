/*
 * Turns values, properties and whole property sets into text, compares the texts and throws
 * self_test_failure at the first mismatch. Most checks end in should_equal, which sets the
 * case-insensitive rule and the message layout for them. The registry check, the inequality check
 * and the set comparison do their own comparing, because their rule or message differs.
 */
#include "self_test/assertions.h"

#include "foundation/text.h"
#include "foundation/text_format.h"
#include "metadata/property_format.h"

#include <string>

namespace te {
namespace {

// Never returns, so callers need no code after it. For subject "Count", 3 against 4 reads "Test -
// Count: expected '3', got '4'".
[[noreturn]] void fail_expected(const std::string& test, const std::string& subject, const std::string& expected,
                                const std::string& actual)
{
    throw self_test_failure(str::format(expected_format, test.c_str(), subject.c_str(), expected.c_str(), actual.c_str()));
}

// The text a row of an expected-property table compares.
std::string table_text(const prop::set& properties, const prop::key* k)
{
    // Dates skip text() and are written as plain year-month-day numbers, the form the tables use,
    // such as 2012-9-14 without zero padding.
    if (k->type != prop::value_type::date)
        return properties.text(k, /*approximate=*/false);
    char out[64];
    return prop::format_ymd(properties.get_date(k, date_t{}), out);
}

}  // namespace

void should_equal(const std::string& expected, const std::string& actual, const std::string& subject,
                  const std::string& test)
{
    if (str::icmp(expected.c_str(), actual.c_str()) != 0)
        fail_expected(test, subject, expected, actual);
}

void should_not_equal(const std::string& first, const std::string& second)
{
    if (str::icmp(first.c_str(), second.c_str()) == 0)
        throw self_test_failure(str::format(not_equal_format, "Test", "Hashing different should NOT match", first.c_str(),
                          second.c_str()));
}

void should_equal_registry_text(const std::string& expected, const std::string& actual)
{
    // Compares exactly, so a change of case alone fails here though should_equal would accept it.
    if (expected != actual)
        fail_expected("Test", "Persist To Registry", expected, actual);
}

void should_equal_int(int expected, int actual, const std::string& subject)
{
    should_equal(std::to_string(expected), std::to_string(actual), subject);
}

void should_equal_bool(bool expected, bool actual, const std::string& subject, const std::string& test)
{
    should_equal(expected ? "True" : "False", actual ? "True" : "False", subject, test);
}

void should_have_property(const std::string& expected, const prop::set& properties, const prop::key* k)
{
    // The key is dereferenced for its name even when the check holds, so it must not be null.
    should_equal(expected, properties.text(k, /*approximate=*/false), k->name);
}

void should_equal_property(const prop::set& expected, const prop::set& actual, const prop::key* k)
{
    should_equal(expected.text(k, false), actual.text(k, false), k->name);
}

void should_have_properties(const prop::set& expected, const prop::set& actual, const std::string& subject)
{
    // Walks the expected entries only: a property found just in the actual set goes unnoticed, and
    // an empty expected set passes.
    for (const prop::key_val& entry : expected) {
        const std::string want = expected.text(entry.key, false);
        const std::string got = actual.text(entry.key, false);
        if (str::icmp(want.c_str(), got.c_str()) != 0)
            throw self_test_failure(str::format(missing_format, subject.c_str(), entry.key->name, want.c_str(), got.c_str()));
    }
}

void should_have_property_table(const property_expectation* table, const prop::set& properties,
                                const std::string& test)
{
    // No length is passed, so the prop::null row is the only stop; a table without it would be
    // read past its end.
    for (const property_expectation* row = table; row->key != prop::null; ++row)
        should_equal(str::utf16_to_utf8(row->expected), table_text(properties, row->key), row->key->name, test);
}

// New rows go above the closing prop::null row, since rows after it are never compared.
const property_expectation test_jpg_expected[] = {
    {prop::created, u"2012-9-14"},
    {prop::title, u"Title"},
    {prop::description, u"Caption"},
    {prop::comment, u""},
    {prop::tag, u"key1 key2 key3"},
    {prop::city, u"Prague"},
    {prop::state, u"Hlavní Mesto Praha"},
    {prop::country, u"Czech Republic"},
    {prop::latitude, u"50.08805"},
    {prop::longitude, u"14.42083"},
    {prop::camera_manufacturer, u"Canon"},
    {prop::camera, u"Canon EOS 7D"},
    {prop::lens, u"EF-S15-85mm f/3.5-5.6 IS USM"},
    {prop::copyright, u"Copyright"},
    {prop::rating, u"4 stars"},
    {prop::null, nullptr},
};

}  // namespace te
