#include "catalogue/file_name_facts.h"

#include "foundation/text.h"

#include "foundation/text_format.h"
#include "metadata/file_type.h"
#include "metadata/property_key.h"
#include "platform/path_parts.h"

#include <algorithm>
#include <string_view>

namespace te {

namespace {

// The three name patterns, each ".<marker>" found at its last place in the
// name, the text before it being the show or title (as a greedy "(.*)\."
// prefix finds it): ".sDDeDD", ".<digits>of<digits>", ".19DD." or ".20DD.".
// Letters are matched without regard to case.

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the run of digits at `from` of `text`.
std::size_t digit_run(std::string_view text, std::size_t from)
{
    std::size_t n = 0;
    while (from + n < text.size() && str::is_ascii_digit(text[from + n]))
        ++n;
    return n;
}

std::int32_t number_at(std::string_view text, std::size_t from, std::size_t count)
{
    return str::parse_digits(str::text_range(text.substr(from, count)));
}

// ".sDDeDD" at `dot`.
bool is_episode_marker(std::string_view text, std::size_t dot)
{
    return dot + 7 <= text.size() && lower(text[dot + 1]) == 's' && digit_run(text, dot + 2) >= 2 &&
           lower(text[dot + 4]) == 'e' && digit_run(text, dot + 5) >= 2;
}

// ".<digits>of<digits>" at `dot`; the first run's length in `digits`.
bool is_part_marker(std::string_view text, std::size_t dot, std::size_t& digits)
{
    digits = digit_run(text, dot + 1);
    const std::size_t of = dot + 1 + digits;
    return digits > 0 && of + 3 <= text.size() && lower(text[of]) == 'o' && lower(text[of + 1]) == 'f' &&
           str::is_ascii_digit(text[of + 2]);
}

// ".19DD." or ".20DD." at `dot`.
bool is_year_marker(std::string_view text, std::size_t dot)
{
    return dot + 6 <= text.size() && digit_run(text, dot + 1) >= 4 && text[dot + 5] == '.' &&
           ((text[dot + 1] == '1' && text[dot + 2] == '9') || (text[dot + 1] == '2' && text[dot + 2] == '0'));
}

// The last '.' of `text` at which `marker` holds; npos when none does.
template <class Marker>
std::size_t last_marker(std::string_view text, Marker marker)
{
    for (std::size_t dot = text.rfind('.'); dot != std::string_view::npos; dot = dot ? text.rfind('.', dot - 1) : std::string_view::npos)
        if (marker(dot))
            return dot;
    return std::string_view::npos;
}

}  // namespace

str::cached clean_title(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '.' || c == '-'; }, ' ');
    return str::cache_trimmed(text.c_str(), static_cast<std::ptrdiff_t>(text.size()));
}

void scan_info_from_title(prop::set& properties, const char* name)
{
    if (!name || file_type::find(name).kind != file_kind::video)
        return;
    const std::string_view leaf = platform::name_of(name);
    const std::size_t npos = std::string_view::npos;
    std::size_t dot = last_marker(leaf, [&](std::size_t at) { return is_episode_marker(leaf, at); });
    if (dot != npos) {
        properties.set_text(prop::show, clean_title(std::string(leaf.substr(0, dot))));
        properties.set_int(prop::season, number_at(leaf, dot + 2, 2));
        properties.set_int(prop::episode, number_at(leaf, dot + 5, 2));
        return;
    }
    std::size_t digits = 0;
    dot = last_marker(leaf, [&](std::size_t at) { return is_part_marker(leaf, at, digits); });
    if (dot != npos) {
        properties.set_text(prop::show, clean_title(std::string(leaf.substr(0, dot))));
        properties.set_int(prop::episode, number_at(leaf, dot + 1, digits));
        return;
    }
    dot = last_marker(leaf, [&](std::size_t at) { return is_year_marker(leaf, at); });
    if (dot != npos) {
        properties.set_text(prop::title, clean_title(std::string(leaf.substr(0, dot))));
        properties.set_int(prop::year, number_at(leaf, dot + 1, 4));
    }
}

}  // namespace te
