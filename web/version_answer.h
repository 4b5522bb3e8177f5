// web/version_answer.h: the product site's version service, as text: the
// address of the daily version request ("/ver?v=…&f=…&ft=…&i=…&os=…", every
// value percent-encoded) and of the location request ("/locate"), the
// reading of its JSON answer, the distribution release it reports, and the
// comparison of versions in the "major.minor" form. Pure functions; any
// thread. Bytes from the network are read only here and never crash it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace te {

// What the version request reports.
struct version_report_fields {
    std::string version;           // the program's, "121.17"
    bool first = false;            // this is the first run
    std::uint64_t features = 0;    // the features used since the last report
    std::uint32_t instantiations = 0;  // program starts
    std::string os;                // the distribution's release, "12.0"
};

// "/ver?v=121.17&f=1&ft=100000000&i=1a&os=12.0": the numbers in lower-case
// hexadecimal without leading zeros, every value percent-encoded.
std::string version_request_path(const version_report_fields& fields);
inline constexpr char locate_request_path[] = "/locate";

// A position in degrees.
struct latlon {
    double latitude = 0;
    double longitude = 0;
};

// The two numbers of `text` split at blanks, tabs, line ends, ',' and ';';
// `fallback` unless there are exactly two words and both are finite.
latlon parse_latlon(std::string_view text, latlon fallback);

// What an answer says; a member it lacks reads as the empty text.
struct version_reply {
    std::string current_version;
    std::string test_version;
    std::string city;
    std::string country;
    std::string latlon_text;  // the member "latlon" as sent, for a parse_latlon with another fallback
    latlon position;
};

// Reads the JSON answer `body` ("current_version", "test_version", "city",
// "country", "latlon"); the position falls back to `fallback`. A body that
// is not a JSON object reads as one without members.
version_reply read_version_reply(std::string_view body, latlon fallback);

// "major.minor" read as two numbers (a missing number reads 0); nullopt
// when the text does not begin with a digit or a number is too large.
[[nodiscard]] std::optional<std::pair<int, int>> read_version(std::string_view text);

// True when `candidate` is newer than `own`: a greater major number, or the
// same major and a greater minor. A text that is no version never is.
bool is_newer_version(std::string_view candidate, std::string_view own);

// The release of os-release text `os_release` as "%d.%d" from VERSION_ID
// ("12" -> "12.0", "24.04" -> "24.4"); "0.0" when there is none.
std::string os_release_version(std::string_view os_release);

}  // namespace te
