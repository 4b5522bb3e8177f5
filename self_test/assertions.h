// self_test/assertions.h: the checks of the self-tests. A self-test is a
// function without arguments or result that fails by throwing a
// self_test_failure; each check below returns normally when it holds and
// otherwise throws one with the text that the runner shows as the failure
// message.
// Texts are compared ignoring case (str::icmp), except by
// should_equal_registry_text, which compares bytes. The known value is the
// expected one, the computed value the actual one. The test name is "Test"
// unless a check takes it. Any thread.
#pragma once

#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <stdexcept>
#include <string>

namespace te {

// The failure of a self-test: its text is the message the runner shows.
class self_test_failure : public std::runtime_error {
public:
    explicit self_test_failure(const std::string& text) : std::runtime_error(text) {}
};

// The failure texts, filled with str::format.
inline constexpr char expected_format[] = "%s - %s: expected '%s', got '%s'";
inline constexpr char not_equal_format[] = "%s - %s: expected '%s' not to equal '%s'";
inline constexpr char missing_format[] = "%s - missing %s - expected '%s', got '%s'";

// `expected` and `actual` equal ignoring case; else throws expected_format
// with `test`, `subject`, `expected` and `actual`.
void should_equal(const std::string& expected, const std::string& actual, const std::string& subject,
                  const std::string& test = "Test");
// `first` and `second` differ ignoring case; else throws not_equal_format
// with "Test", "Hashing different should NOT match", `first`, `second`.
void should_not_equal(const std::string& first, const std::string& second);
// The same bytes; else throws expected_format with "Test", "Persist To
// Registry", `expected`, `actual`.
void should_equal_registry_text(const std::string& expected, const std::string& actual);
// The two numbers written in decimal, through should_equal.
void should_equal_int(int expected, int actual, const std::string& subject);
// "True" / "False", through should_equal with the test name `test`.
void should_equal_bool(bool expected, bool actual, const std::string& subject, const std::string& test);
// prop::set::text of `k` in `properties` is `expected` (subject: the key's
// name).
void should_have_property(const std::string& expected, const prop::set& properties, const prop::key* k);
// `k` formats to the same text in both sets (subject: the key's name).
void should_equal_property(const prop::set& expected, const prop::set& actual, const prop::key* k);
// Every entry of `expected`, in its order, formats to the same text in
// `actual`; else throws missing_format with `subject`, the key's name and
// both texts (a key `actual` lacks formats empty there).
void should_have_properties(const prop::set& expected, const prop::set& actual, const std::string& subject);

// One row of an expected-property table: a key and the text it must
// format to (UTF-16, as the tests write it). A table ends with a row whose
// key is prop::null. An empty text means the key must be absent (or format
// empty).
struct property_expectation {
    const prop::key* key;
    const char16_t* expected;
};

// Every row of `table` (up to the prop::null row) holds for `properties`:
// a date key compares its date written "%d-%d-%d" (prop::format_ymd; the
// zero date when absent), any other key its prop::set::text. A failure
// names the test `test`.
void should_have_property_table(const property_expectation* table, const prop::set& properties,
                                const std::string& test = "Test");

// The metadata of the sample "Test.jpg" when Exif, IPTC and XMP are read.
extern const property_expectation test_jpg_expected[];

}  // namespace te
