// catalogue/cloud_entries.h: the files of the cloud accounts as the item
// index holds them: one entry per key (account id, provider id), at a fixed
// position in the order the entries came; entries are never removed.
//
// Queries walk every entry, so what each walk reads lies in flat columns of
// its own, read front to back: the properties and the tested path (account
// folder, FileName) for matching. The rest (the listing's ids, the
// signature, the item's path) lies apart and is read for the entries that
// match. The duplicate search walks none of them: the entries are also
// filed by their duplicate keys, so it visits only those that can match a
// result file. Every column and file follows each change of its entry.
//
// Not thread-safe: the item index guards it with its rows lock.
#pragma once

#include "catalogue/cloud_item_info.h"
#include "catalogue/duplicate_keys.h"
#include "foundation/file_path.h"
#include "foundation/string_pool.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace te {

// The key of a cloud file: (account id, provider id), both interned and
// compared byte for byte (providers' ids are case-sensitive).
using cloud_key = std::pair<str::cached, str::cached>;

struct cloud_key_hash {
    std::size_t operator()(const cloud_key& key) const;
};

// The key of the cloud file with `properties` (its CloudAccountId and Id).
cloud_key cloud_key_of(const prop::set& properties);

class cloud_entries {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // The number of entries.
    std::size_t size() const { return m_properties.size(); }

    // The position of the entry of `key`, or npos.
    std::size_t find(const cloud_key& key) const;

    // Adds `info` under `key` at the end unless `key` has an entry; true when
    // added. On a failure (allocation) nothing is added.
    [[nodiscard]] bool add(const cloud_key& key, cloud_item_info info);

    // Gives entry `i` new properties and a new signature.
    void assign(std::size_t i, prop::set properties, const image_signature& signature);

    // Entry `i`'s parts (i < size()).
    const prop::set& properties(std::size_t i) const { return m_properties[i]; }
    const file_path& tested(std::size_t i) const { return m_tested[i]; }  // (account folder, FileName)
    const file_path& listed(std::size_t i) const { return m_rest[i].listed; }  // (account folder, provider id)
    const image_signature& signature(std::size_t i) const { return m_rest[i].signature; }

    // Entry `i` as the listing gave it (a copy).
    cloud_item_info info(std::size_t i) const;

    // The positions, in increasing order and each once, of every entry that
    // `filter` says may match a result file (duplicate_filter::may_match),
    // found through the files of the keys rather than by a walk.
    std::vector<std::size_t> duplicate_candidates(const duplicate_filter& filter) const;

private:
    struct rest {
        std::string account_id;
        std::string id;
        image_signature signature;
        file_path listed;
        duplicate_keys keys;  // of the properties and the signature
    };
    // The tested path of an entry of `account_id` with `properties`.
    static file_path tested_of(const std::string& account_id, const prop::set& properties);

    // Files (or, `add` false, takes out) entry `i` under its keys.
    void file_keys(std::size_t i, const duplicate_keys& keys, bool add);

    std::unordered_map<cloud_key, std::size_t, cloud_key_hash> m_positions;
    std::unordered_multimap<std::uint32_t, std::size_t> m_by_song;  // duplicate_keys::song -> entry
    std::unordered_multimap<std::uint32_t, std::size_t> m_by_shot;  // duplicate_keys::shot -> entry
    std::unordered_set<std::size_t> m_signed;                        // entries with a signature
    std::vector<prop::set> m_properties;
    std::vector<file_path> m_tested;
    std::vector<rest> m_rest;
};

}  // namespace te
