// catalogue/match_memo.cpp: the memo's tables.
#include "catalogue/match_memo.h"

#include <algorithm>

namespace te {

void match_memo::start_serving(std::uint64_t owner, int words)
{
    const int wanted = std::clamp(words, 0, max_words);
    if (owner == m_owner && wanted <= m_words)
        return;
    // Tables only grow. A new owner with 2 words after one with 4 keeps all 4 tables, cleared, and
    // m_words stays 4.
    if (wanted > m_words) {
        // The new array starts zeroed, so every slot is empty. If this throws, the old tables,
        // m_words and m_owner still agree.
        m_slots = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(wanted) * slots_per_word);
        m_words = wanted;
    } else {
        std::fill_n(m_slots.get(), static_cast<std::size_t>(m_words) * slots_per_word, std::uint32_t{0});
    }
    for (int word = 0; word < m_words; ++word)
        m_tables[word] = m_slots.get() + static_cast<std::size_t>(word) * slots_per_word;
    m_owner = owner;
}

}  // namespace te
