// shell/recent_state.h: the most-recent lists the browsing state keeps
// between runs: folders, programs used with "Open with", tags and places.
//
// Invariants of a list:
//  1. Entries run oldest first, newest last.
//  2. add() keeps a list at no more than `most` entries and holds each
//     entry once: folders compare byte for byte (two names that differ
//     only in case are two folders on Linux), texts without regard to case
//     (str::icmp), the newest spelling winning. append() neither looks for
//     an equal entry nor drops one: the tags a user just typed count once
//     per use until the list is next read back, which keeps the newest
//     `most`.
//  3. The stored form (one settings text per list) reads back as the same
//     entries: entries apart by one blank, a folder always in quotes, a
//     text in quotes when it holds a blank, a separator, a colon or a
//     quote; double quotes, or single quotes around a double quote (an
//     entry holding both kinds of quote does not read back whole).
// User-interface thread only.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "foundation/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class registry;
}

namespace te {

// Counts by interned text (texts live for the process), keyed without
// regard to case; the first spelling entered stays the key.
using recent_weights = std::unordered_map<const char*, std::int32_t, str::ihash, str::ieq>;

template <class T>
class recent_state : public no_copy {
public:
    // The most entries add() leaves in a list.
    static constexpr std::size_t most = 65;

    // Oldest first.
    const std::vector<T>& entries() const { return m_entries; }

    // Makes `entry` the newest: an equal entry (invariant 2) is removed
    // first, then the oldest while the list is full. An empty entry
    // changes nothing.
    void add(const T& entry);

    // Appends `entry` as the newest without looking for an equal one and
    // without a limit; an empty entry is skipped.
    void append(T entry);

    // Adds `weight` to the count of each entry's interned text in
    // `counts`, once per time it occurs in the list; a text missing from
    // `counts` enters with 0 first, and texts equal but for case are one.
    void add_weights(recent_weights& counts, std::int32_t weight) const;

    // The stored form of the list (invariant 3).
    std::string stored_text() const;
    // Appends the entries of a stored form, in order (append()), then keeps
    // only the newest `most`.
    void append_stored(const std::string& text);

private:
    std::vector<T> m_entries;
};

extern template class recent_state<folder_path>;
extern template class recent_state<std::string>;

// The four lists and the settings values they are stored under.
struct recent_lists {
    recent_state<folder_path> recent_folders;   // "RecentsFolders"
    recent_state<std::string> recent_apps;      // "RecentsApps": program names
    recent_state<std::string> recent_tags;      // "RecentTags"
    recent_state<std::string> recent_locations; // "RecentLocations": place names

    // Appends each list's stored value from `store` (top level); a value
    // that is missing or cannot be read leaves its list as it was.
    void load(const platform::registry& store);
    // Writes every list's stored form to `store`, in the order folders,
    // programs, tags, places; a value that cannot be written is skipped.
    void save(platform::registry& store) const;
};

}  // namespace te
