#include "commands/rename_template.h"

#include "catalogue/drawable_item.h"
#include "foundation/status.h"

#include <limits>

namespace te {

std::int64_t parse_start_number(std::string_view text)
{
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        value = value * 10 + (c - '0');
        if (value > most)
            value = most;
    }
    return value;
}

std::string rename_template::name_for(std::string_view original) const
{
    std::string name = m_text;
    std::int64_t number = m_counter;
    for (std::size_t at = name.size(); at-- > 0;) {
        if (name[at] == '#') {
            name[at] = static_cast<char>('0' + number % 10);
            number /= 10;
        } else if (name[at] == '?') {
            name[at] = at < original.size() ? original[at] : ' ';
        }
    }
    return name;
}

bool rename_template::rename_item(drawable_item& item, results_i& results, platform::write_fs_i& fs)
{
    const std::string shown = item.name.c_str();
    results.start_item(shown);
    if (item.read_only) {
        results.record(shown, item_outcome::read_only);
        return false;
    }
    const std::string new_name = name_for(item.base_name());
    std::string error;
    const bool renamed = item.rename(new_name, error, fs);
    ++m_counter;
    if (renamed)
        results.record(shown, item_outcome::processed);
    else
        results.record(shown + ": " + error, item_outcome::failed);
    return renamed;
}

}  // namespace te
