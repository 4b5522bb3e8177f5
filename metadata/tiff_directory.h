// metadata/tiff_directory.h: the walk over the directories (IFDs) of one TIFF
// structure, shared by the photo header scanner and the EXIF walk. A walk
// holds these guarantees for any input bytes, so a crafted file costs little:
//  1. an entry is reported only when its 12 bytes lie in the structure and
//     could be read; a failed read ends its directory;
//  2. a directory whose entry table overlaps a table read before in the same
//     walk is refused: this ends loops, and pointers into the middle of a
//     table cannot make the walk read the same entries again;
//  3. at most max_directories directories and max_entries entries are read
//     in one walk; the walk stops reporting once either is reached.
// A walk keeps its state in the object; one per walk, any thread.
#pragma once

#include "metadata/byte_source.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace te {

// One 12-byte directory entry.
struct tiff_entry {
    std::uint64_t offset = 0;  // of the entry's 12 bytes, from the TIFF header
    std::uint16_t tag = 0;
    std::uint16_t type = 0;  // TIFF type
    std::uint32_t count = 0;
};

class tiff_walk {
public:
    static constexpr std::size_t max_directories = 32;
    // Far more than any camera writes (a few hundred), few enough to read in
    // well under a millisecond.
    static constexpr std::uint64_t max_entries = 8192;

    // A walk over `tiff` (a window from the TIFF header, in its byte order).
    explicit tiff_walk(const byte_window& tiff) : m_tiff(tiff) {}

    const byte_window& tiff() const { return m_tiff; }

    // Reads the directory at `offset` and calls `visit(const tiff_entry&)`
    // for each of its entries in order; `visit` may read further directories
    // of the same walk. Returns the offset of the next-directory number that
    // follows the entry table; none, with nothing visited, when the entry
    // count is unreadable or the directory is refused (guarantees 2 and 3).
    template <class Fn>
    [[nodiscard]] std::optional<std::uint64_t> read_directory(std::uint64_t offset, Fn&& visit)
    {
        const auto count = enter(offset);
        if (!count)
            return std::nullopt;
        for (std::uint64_t i = 0; i < *count; ++i) {
            const auto e = entry_at(offset + 2 + 12 * i);
            if (!e)
                break;
            visit(*e);
        }
        return offset + 2 + 12 * *count;
    }

    // The offset stored in the next-directory number of the directory at
    // `offset` (which need not have been read); none when unreadable or 0.
    [[nodiscard]] std::optional<std::uint64_t> next_directory(std::uint64_t offset) const;

private:
    // The entry count of the directory at `offset` once it is admitted.
    [[nodiscard]] std::optional<std::uint64_t> enter(std::uint64_t offset);
    // The entry at `at`; none when it lies outside, is unreadable or the
    // entry budget is spent.
    [[nodiscard]] std::optional<tiff_entry> entry_at(std::uint64_t at);

    byte_window m_tiff;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> m_tables;  // [begin, end) of each table read
    std::uint64_t m_entries = 0;  // entries reported so far
};

}  // namespace te
