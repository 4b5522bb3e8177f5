// catalogue/section_display_modes.h: the display mode (thumbnails or detail
// rows) that each group of the grid remembers by its key text. Two maps:
//  1. the mode table, for the life of the process, which starts with the
//     modes of the fixed groups ("@folders" detail, "@photo" thumbnails,
//     ...), so the defaults the grouping passes apply only to other keys;
//  2. the stored map of key texts that begin with '@' to "icons" or
//     "detail", which the settings keep across runs ("view_section_display")
//     and which overrides the mode table on every lookup.
// The run's settings own the grid's instance; tests make their own. Any
// thread (one mutex).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace te {

class section_display_modes {
public:
    // The initial mode table and an empty stored map.
    section_display_modes();

    // The mode of the group `key_text`: after the stored map has overridden
    // the table ("icons" 0, any other text 1), the table's entry, or
    // `fallback`, which is entered for the key.
    std::int32_t mode(const std::string& key_text, std::int32_t fallback);

    // The user toggled the group `key_text` to `mode`: kept in the table
    // unless it holds that mode already, and then, for a key text beginning
    // with '@', in the stored map too.
    void remember(const std::string& key_text, std::int32_t mode);

    // The stored map, to save with the settings / to load from them.
    std::map<std::string, std::string> stored() const;
    void set_stored(std::map<std::string, std::string> entries);

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::int32_t> m_table;
    std::map<std::string, std::string> m_stored;
};

}  // namespace te
