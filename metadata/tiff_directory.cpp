// metadata/tiff_directory.cpp: the bounded walk over TIFF directories.
#include "metadata/tiff_directory.h"

#include <algorithm>

namespace te {

// Admits directories and hands out their entries within fixed budgets. Admission records the byte
// range of the entry table before any entry is visited, so a directory that points back to itself
// is refused even from inside a visit. Looking up the next directory touches neither the record
// nor the budgets.
std::optional<std::uint64_t> tiff_walk::enter(std::uint64_t offset)
{
    if (m_tables.size() >= max_directories || m_entries >= max_entries)
        return std::nullopt;
    const auto count = m_tiff.u16(offset);
    if (!count)
        return std::nullopt;
    const std::uint64_t begin = offset;
    // With offset 8 and 3 entries the table is [8, 46); a table running past the structure is
    // clipped to its length.
    const std::uint64_t end = std::min(m_tiff.length, offset + 2 + 12 * std::uint64_t{*count});
    const bool overlaps = std::any_of(m_tables.begin(), m_tables.end(), [&](const auto& table) {
        // The ranges are half-open, so tables that merely touch are accepted.
        return begin < table.second && table.first < end;
    });
    if (overlaps)
        return std::nullopt;
    m_tables.emplace_back(begin, end);
    return *count;
}

std::optional<tiff_entry> tiff_walk::entry_at(std::uint64_t at)
{
    if (m_entries >= max_entries || !m_tiff.contains(at, 12))
        return std::nullopt;
    const auto tag = m_tiff.u16(at);
    const auto type = m_tiff.u16(at + 2);
    const auto count = m_tiff.u32(at + 4);
    if (!tag || !type || !count)
        return std::nullopt;
    ++m_entries;
    return tiff_entry{at, *tag, *type, *count};
}

std::optional<std::uint64_t> tiff_walk::next_directory(std::uint64_t offset) const
{
    const auto count = m_tiff.u16(offset);
    if (!count)
        return std::nullopt;
    const auto next = m_tiff.u32(offset + 2 + 12 * std::uint64_t{*count});
    if (!next || *next == 0)
        return std::nullopt;
    return *next;
}

}  // namespace te
