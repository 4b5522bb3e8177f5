/*
 * Keeps cloud entries in parallel columns, where one position names the same entry in the key map,
 * the columns and the files of duplicate keys. Adding and assigning work out the new keys and file
 * them, undoing the filing on failure, before they touch the columns. The duplicate search reads
 * just those files, so an entry missing from them would not be found.
 */
#include "catalogue/cloud_entries.h"

#include "foundation/hash_mix.h"

#include <algorithm>
#include <functional>

namespace te {

std::size_t cloud_key_hash::operator()(const cloud_key& key) const
{
    return hash_mix(std::hash<str::cached>()(key.first), std::hash<str::cached>()(key.second));
}

cloud_key cloud_key_of(const prop::set& properties)
{
    auto& pool = str::string_pool::instance();
    return {pool.intern_static(properties.get_text(prop::cloud_account_id, "")),
            pool.intern_static(properties.get_text(prop::id, ""))};
}

std::size_t cloud_entries::find(const cloud_key& key) const
{
    const auto found = m_positions.find(key);
    return found == m_positions.end() ? npos : found->second;
}

file_path cloud_entries::tested_of(const std::string& account_id, const prop::set& properties)
{
    return file_path(folder_path(account_id), properties.get_text(prop::file_name, ""));
}

namespace {

// Makes room for one more element, growing as push_back would, so that the
// push_backs that follow cannot fail halfway through the columns.
template <class T>
void make_room(std::vector<T>& column)
{
    // Reserving one more place each time would move the whole column on every add; doubling (16,
    // 32, 64) keeps the average cost constant.
    if (column.size() == column.capacity())
        column.reserve(std::max<std::size_t>(16, column.size() * 2));
}

}  // namespace

bool cloud_entries::add(const cloud_key& key, cloud_item_info info)
{
    if (m_positions.contains(key))
        return false;
    const file_path tested = tested_of(info.account_id, info.properties);
    const file_path listed(folder_path(info.account_id), info.id);
    const duplicate_keys keys = duplicate_keys::of(info.properties, info.signature);
    make_room(m_properties);
    make_room(m_tested);
    make_room(m_rest);
    // size() counts m_properties, which has not grown yet, so it is the new entry's position here
    // and in the rollback.
    m_positions.emplace(key, size());
    try {
        file_keys(size(), keys, /*add=*/true);
    } catch (...) {
        // Taking out a key that was never filed does nothing, so filing that failed halfway is
        // undone too.
        file_keys(size(), keys, /*add=*/false);
        m_positions.erase(key);
        throw;
    }
    // Nothing below can fail: there is room in every column.
    m_properties.push_back(std::move(info.properties));
    m_tested.push_back(tested);
    m_rest.push_back({std::move(info.account_id), std::move(info.id), info.signature, listed, keys});
    return true;
}

void cloud_entries::assign(std::size_t i, prop::set properties, const image_signature& signature)
{
    const file_path tested = tested_of(m_rest[i].account_id, properties);
    const duplicate_keys keys = duplicate_keys::of(properties, signature);
    // The old keys go first: taken out after the new ones were filed, they would drop a still
    // signed entry from m_signed, which holds each position once.
    file_keys(i, m_rest[i].keys, /*add=*/false);
    try {
        file_keys(i, keys, /*add=*/true);
    } catch (...) {
        file_keys(i, keys, /*add=*/false);
        file_keys(i, m_rest[i].keys, /*add=*/true);  // takes the room just freed
        throw;
    }
    m_properties[i] = std::move(properties);
    m_tested[i] = tested;
    m_rest[i].signature = signature;
    m_rest[i].keys = keys;
}

cloud_item_info cloud_entries::info(std::size_t i) const
{
    return {m_rest[i].account_id, m_rest[i].id, m_properties[i], m_rest[i].signature};
}

namespace {

void file_under(std::unordered_multimap<std::uint32_t, std::size_t>& files, std::uint32_t hash, std::size_t i,
                bool add)
{
    if (add) {
        files.emplace(hash, i);
        return;
    }
    // Several entries can share a hash, so only the pair with this position goes; erasing by hash
    // would lose the others.
    auto [first, last] = files.equal_range(hash);
    for (; first != last; ++first)
        if (first->second == i) {
            files.erase(first);
            return;
        }
}

}  // namespace

void cloud_entries::file_keys(std::size_t i, const duplicate_keys& keys, bool add)
{
    if (keys.has_song)
        file_under(m_by_song, keys.song, i, add);
    if (keys.has_shot)
        file_under(m_by_shot, keys.shot, i, add);
    if (keys.has_signature && add)
        m_signed.insert(i);
    else if (keys.has_signature)
        m_signed.erase(i);
}

std::vector<std::size_t> cloud_entries::duplicate_candidates(const duplicate_filter& filter) const
{
    std::vector<std::size_t> out;
    // Signatures are not compared here: one pictured file in the filter makes every signed entry a
    // candidate.
    if (filter.has_pictured())
        out.assign(m_signed.begin(), m_signed.end());
    const auto add_filed = [&out](const std::unordered_multimap<std::uint32_t, std::size_t>& files,
                                  const std::vector<std::uint64_t>& hashes) {
        for (const std::uint64_t hash : hashes)
            for (auto [first, last] = files.equal_range(static_cast<std::uint32_t>(hash)); first != last; ++first)
                out.push_back(first->second);
    };
    add_filed(m_by_song, filter.songs());
    add_filed(m_by_shot, filter.shots());
    // An entry can be found by song, shot and signature at once: 4, 2, 4 sorts to 2, 4, 4 and ends
    // as 2, 4. std::unique drops only neighbouring repeats, hence the sort.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace te
