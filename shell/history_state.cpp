#include "shell/history_state.h"

namespace te {

void history_state::record_focus(std::string_view focus_name)
{
    if (m_position >= 0)
        m_entries[static_cast<std::size_t>(m_position)].focus_name = focus_name;
}

void history_state::push(const search_t& search, std::string_view focus_name)
{
    record_focus(focus_name);
    if (m_position >= 0 && m_entries[static_cast<std::size_t>(m_position)].search.compare(search) == 0)
        return;
    m_entries.resize(static_cast<std::size_t>(m_position + 1));
    m_entries.push_back({search, {}});
    if (m_entries.size() > capacity)
        m_entries.erase(m_entries.begin());
    m_position = static_cast<int>(m_entries.size()) - 1;
}

std::optional<history_entry> history_state::step(int delta)
{
    const long wanted = static_cast<long>(m_position) + delta;
    if (m_position < 0 || wanted < 0 || wanted >= static_cast<long>(m_entries.size()))
        return std::nullopt;
    m_position = static_cast<int>(wanted);
    return m_entries[static_cast<std::size_t>(m_position)];
}

}  // namespace te
