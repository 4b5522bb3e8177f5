/*
 * Keeps the display mode of each group in a table seeded with fixed '@' keys, and lays a second
 * map of saved texts over it at each lookup. A toggle of an '@' key goes to both maps, so that the
 * next lookup repeats it instead of undoing it. Texts loaded from settings reach the table at the
 * next lookup. One mutex guards both maps.
 */
#include "catalogue/section_display_modes.h"

#include "catalogue/item_break.h"

#include <utility>

namespace te {

section_display_modes::section_display_modes()
    : m_table{{"@folders", display_details},   {"@match_sig", display_details}, {"@match_album", display_details},
              {"@match_loc", display_thumbnails}, {"@match_date", display_thumbnails}, {"@other", display_details},
              {"@photo", display_thumbnails},  {"@video", display_thumbnails},  {"@audio", display_details},
              {"@folder", display_details},    {"@play_list", display_details}, {"@media", display_thumbnails}}
{
}

std::int32_t section_display_modes::mode(const std::string& key_text, std::int32_t fallback)
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [key, text] : m_stored)
        m_table[key] = text == "icons" ? display_thumbnails : display_details;
    return m_table.try_emplace(key_text, fallback).first->second;
}

void section_display_modes::remember(const std::string& key_text, std::int32_t mode)
{
    const std::lock_guard lock(m_mutex);
    const auto [entry, added] = m_table.try_emplace(key_text, mode);
    // A key the table lacked has just been entered with this mode; it passes this test, so an '@'
    // key is still stored.
    if (!added && entry->second == mode)
        return;
    entry->second = mode;
    if (!key_text.empty() && key_text.front() == '@')
        m_stored[key_text] = mode == display_thumbnails ? "icons" : "detail";
}

std::map<std::string, std::string> section_display_modes::stored() const
{
    const std::lock_guard lock(m_mutex);
    return m_stored;
}

void section_display_modes::set_stored(std::map<std::string, std::string> entries)
{
    const std::lock_guard lock(m_mutex);
    m_stored = std::move(entries);
}

}  // namespace te
