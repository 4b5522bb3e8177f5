/*
 * Builds a new name from a template, a running number and an item's original name, and applies it.
 * Template and original are both cut into UTF-8 characters first, so that a position means the
 * same in each. name_for only reads the counter and rename_item moves it on, so repeated calls of
 * name_for agree until an item has been tried.
 */
#include "commands/rename_template.h"

#include "catalogue/drawable_item.h"
#include "foundation/status.h"

#include <cerrno>
#include <limits>
#include <vector>

namespace te {

std::int64_t parse_start_number(std::string_view text)
{
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        value = value * 10 + (c - '0');
        // Clipping in every round also prevents overflow: value is at most 2147483647 before the
        // next digit, so value * 10 + 9 fits 64 bits however long the text is.
        if (value > most)
            value = most;
    }
    return value;
}

namespace {

// The length of the UTF-8 character that `text` (not empty) starts with: 1 for a byte that starts no complete character, so that bytes
// that are not UTF-8 still count one each and never break a character.
std::size_t character_length(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes are expected. A
    // stray continuation byte matches no pattern and counts as 1.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// `text` cut into its characters, in order.
std::vector<std::string_view> characters_of(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t length = character_length(text);
        out.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string rename_template::name_for(std::string_view original) const
{
    std::vector<std::string_view> name = characters_of(m_text);
    const std::vector<std::string_view> source = characters_of(original);
    static constexpr std::string_view digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    std::int64_t number = m_counter;
    // Runs from the right because number % 10 yields the lowest digit first; once number is 0,
    // further '#' places get "0". The counter must not be negative, or the remainder would index
    // outside `digits`.
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name[at] == "#") {
            name[at] = digits[number % 10];
            number /= 10;
        } else if (name[at] == "?") {
            // The position is the template's own, not a count of the '?' marks: "x?" on "cat"
            // gives "xa".
            name[at] = at < source.size() ? source[at] : std::string_view(" ");
        }
    }
    std::string out;
    for (std::string_view c : name)
        out += c;
    return out;
}

platform::result<void> rename_template::rename_item(drawable_item& item, results_i& results,
                                                    platform::write_fs_i& fs)
{
    // Copied before the rename changes item.name, so the report shows the old name.
    const std::string shown = item.name.c_str();
    results.start_item(shown);
    if (item.read_only) {
        results.record(shown, item_outcome::read_only);
        return platform::result<void>::failure(EACCES, shown + " is read-only");
    }
    const std::string new_name = name_for(item.base_name());
    const platform::result<void> renamed = item.rename(new_name, fs);
    ++m_counter;
    if (renamed)
        results.record(shown, item_outcome::processed);
    else
        results.record(shown + ": " + renamed.text(), item_outcome::failed);
    return renamed;
}

}  // namespace te
