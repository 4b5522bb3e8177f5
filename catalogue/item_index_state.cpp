/*
 * Holds the index in memory: stored rows by row key, the paths that lead to them, the cloud
 * entries, and counters per property value that follow changes to the rows. An update changes
 * these under m_rows_lock, moves the counters from the old properties to the new, then queues a
 * row in m_pending and signals database_maintenance. Where both locks are held, m_rows_lock is
 * taken before m_pending_mutex, and that order must stay. Lookups such as find_stored_row copy
 * under the read lock, whereas snapshot_of_paths hands out pointers into the maps.
 */
#include "catalogue/item_index_state.h"

#include "catalogue/file_item.h"
#include "catalogue/index_row_loader.h"
#include "foundation/hash_mix.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace te {

// Hashes name, time and size together, since versions of one file share a name and would otherwise
// pile up in one bucket.
std::size_t row_key_hash::operator()(const item_row_key& key) const
{
    return hash_mix(hash_mix(std::hash<str::cached>()(key.name), std::hash<std::uint64_t>()(key.modified)),
                    std::hash<std::int64_t>()(key.size));
}

// Makes a row key from properties alone; `modified` holds the creation date here. Files of
// different accounts with equal name, date and size get the same row key, so m_cloud is searched
// by cloud_key instead.
item_row_key cloud_row_key(const prop::set& properties)
{
    item_row_key key;
    key.name = str::string_pool::instance().intern_static(properties.get_text(prop::file_name, ""));
    key.modified = properties.get_date(prop::created, date_t()).value();
    key.size = static_cast<std::int64_t>(properties.get_size());
    return key;
}

// A non-empty account id marks a cloud file; update_properties chooses its branch by this.
bool is_cloud_properties(const prop::set& properties)
{
    return !str::is_empty(properties.get_text(prop::cloud_account_id, nullptr));
}

// Orders by folder text, then by name, so the rows of a folder lie side by side; rows_of_folder,
// mark_missing and files_to_scan depend on that. The cheap comparison comes first, so strcmp runs
// only on parts that differ.
bool item_index_state::path_key_less::operator()(const std::pair<folder_path, str::cached>& a,
                                                 const std::pair<folder_path, str::cached>& b) const
{
    if (a.first != b.first)
        return std::strcmp(a.first.c_str(), b.first.c_str()) < 0;
    return a.second != b.second && std::strcmp(a.second.c_str(), b.second.c_str()) < 0;
}

// One helper fewer than the hardware threads: 8 give 7. hardware_concurrency may return 0, which
// the max turns into 0 helpers; without it the unsigned subtraction would wrap round.
item_index_state::item_index_state(app_context& context)
    : m_context(context), m_query_helpers(std::max(std::thread::hardware_concurrency(), 1u) - 1)
{
    m_pending.max_load_factor(1.0f);
    m_counters.max_load_factor(1.0f);
}

item_index_state::~item_index_state() = default;

// ---- Loading and writing back.

void item_index_state::install_loaded_rows(std::vector<stored_row> rows, std::vector<cloud_item_info> cloud,
                                           unsigned helpers)
{
    row_loader loader(*this, helpers);
    loader.add(std::move(rows));
    loader.install(std::move(cloud));
}

// Puts loaded rows and their counters in place under one write lock, so no reader sees one without
// the other. The old maps go back through the parameters and are freed by the caller, after this
// lock is released.
void item_index_state::swap_in_loaded(stored_map& loaded, counter_map& counters, std::vector<cloud_item_info> cloud)
{
    const platform::thread_write_lock hold(m_rows_lock);
    m_stored.swap(loaded);
    paths_changed();
    m_counters.swap(counters);
    // The cached pointers lead into the counter map just swapped out. A kept cache would send
    // later changes there.
    m_counter_cache = std::make_unique<counted_value[]>(counter_cache_size);
    for (cloud_item_info& entry : cloud) {
        const cloud_key key = cloud_key_of(entry.properties);
        // An entry that `add` turns down is not counted. The properties are read back from m_cloud
        // because `entry` has been moved from.
        if (m_cloud.add(key, std::move(entry))) {
            const prop::set& added = m_cloud.properties(m_cloud.size() - 1);
            count_row(cloud_row_key(added), added, /*add=*/true);
        }
    }
}

// Takes all queued rows with one swap, so the mutex is held only briefly. The fresh map gets the
// load factor set in the constructor, as it becomes the new m_pending.
pending_rows item_index_state::take_pending_rows()
{
    pending_rows fresh;
    fresh.max_load_factor(1.0f);
    const std::lock_guard hold(m_pending_mutex);
    m_pending.swap(fresh);
    return fresh;
}

// Puts rows taken by take_pending_rows back in the queue. A row queued in the meantime is newer,
// and try_emplace leaves it alone.
void item_index_state::return_pending_rows(pending_rows rows)
{
    const std::lock_guard hold(m_pending_mutex);
    for (auto& [key, row] : rows)
        m_pending.try_emplace(key, std::move(row));
}

// Queues each row of m_stored again, without a thumbnail; the entries of m_cloud are not walked.
void item_index_state::requeue_all()
{
    const platform::thread_read_lock rows(m_rows_lock);
    const std::lock_guard hold(m_pending_mutex);
    for (const auto& [key, value] : m_stored)
        m_pending.try_emplace(key, pending_row{value.properties, {}, value.signature});  // a queued row is newer
}

// ---- Updates.

void item_index_state::recount(const item_row_key& key, const prop::set& old_properties,
                               const prop::set& new_properties)
{
    count_row(key, old_properties, /*add=*/false);
    count_row(key, new_properties, /*add=*/true);
}

// Finds the counters of a property value through a cache with one place per slot, where a
// collision overwrites the earlier value. The cached pointers require that counter_map keeps its
// elements in place as it grows. Counters that fall to zero are not erased, so the pointers stay
// good.
const item_index_state::counted_value& item_index_state::counters_of(counter_map& counters, counted_value* cache,
                                                                      const prop::key_val& e)
{
    // For a text this is its address, not its characters, so the same text at another address
    // misses the cache.
    const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(e.value.text);  // all 8 bytes of the value
    // The mask picks a valid slot evenly only if counter_cache_size is a power of two: a size of 8
    // gives the mask 7 and the slots 0 to 7.
    const std::size_t slot = hash_mix(reinterpret_cast<std::uintptr_t>(e.key), bits) & (counter_cache_size - 1);
    counted_value& cached = cache[slot];
    if (cached.key == e.key && cached.bits == bits)
        return cached;
    // Two is the most counters one value may feed; counted_values_of must not write more.
    prop::value_key_t values[2];
    cached.count = prop::counted_values_of(e, /*skip_empty=*/false, values);
    for (int i = 0; i < cached.count; ++i)
        cached.counters[i] = &counters[values[i]];
    cached.key = e.key;
    cached.bits = bits;
    return cached;
}

// Adds or takes away one row's share on each summarised value it holds. A cache must stay with one
// map, since it stores pointers into it.
void item_index_state::count_row(counter_map& counters, counted_value* cache, const item_row_key& key,
                                 const prop::set& properties, bool add)
{
    // The share depends on the row and not on the single value, so it is worked out once.
    const item_summary::row_share share = item_summary::share_of(key, properties);
    for (const prop::key_val& e : properties) {
        if (!e.key->is_summarised())
            continue;
        add_share(counters_of(counters, cache, e), share, add);
    }
}

void item_index_state::add_share(const counted_value& counted, const item_summary::row_share& share, bool add)
{
    for (int i = 0; i < counted.count; ++i)
        counted.counters[i]->add_share(share, add);
}

// Callers hold m_rows_lock for writing. The cache is made on first use, as swap_in_loaded may not
// have run yet.
void item_index_state::count_row(const item_row_key& key, const prop::set& properties, bool add)
{
    if (!m_counter_cache)
        m_counter_cache = std::make_unique<counted_value[]>(counter_cache_size);
    count_row(m_counters, m_counter_cache.get(), key, properties, add);
    contents_changed();
}

// Adds or replaces one cloud entry under the caller's write lock. Unlike add_cloud_items it takes
// the properties as given and carries nothing over from the old entry.
void item_index_state::store_cloud(const prop::set& properties, const image_signature& signature)
{
    const cloud_key key = cloud_key_of(properties);
    const std::size_t found = m_cloud.find(key);
    if (found == cloud_entries::npos) {
        count_row(cloud_row_key(properties), properties, /*add=*/true);
        (void)m_cloud.add(key, cloud_item_info{key.first.c_str(), key.second.c_str(), properties, signature});
        return;
    }
    const prop::set& old_properties = m_cloud.properties(found);
    // `old_properties` refers into m_cloud, so its share must come out before `assign` overwrites
    // it.
    count_row(cloud_row_key(old_properties), old_properties, /*add=*/false);
    count_row(cloud_row_key(properties), properties, /*add=*/true);
    m_cloud.assign(found, properties, signature);
}

// Stores a local row and points its path at it. If a file stored with time 100 now has time 120, a
// row for 120 is added, the path moves to it, and the row for 100 goes unless another path uses
// it. The old key is returned only when its row was dropped, so that the caller can queue the
// removal.
std::optional<item_row_key> item_index_state::store_local(folder_path folder, const item_row_key& key,
                                                          const prop::set& properties,
                                                          const image_signature& signature)
{
    const auto found = m_stored.find(key);
    if (found == m_stored.end()) {
        count_row(key, properties, /*add=*/true);
        m_stored.emplace(key, stored_value{properties, signature, {}});
        // A snapshot may hold a null `stored` for a path whose row has only now arrived.
        paths_changed();
    } else {
        // Must come first, while the old properties are still there. The assignment after it keeps
        // the row's address, so snapshots still point at the right place.
        recount(key, found->second.properties, properties);
        found->second = stored_value{properties, signature, {}};
    }
    auto [row, added] = m_paths.try_emplace({folder, key.name});
    // For a path just added this is only a default key, so it is not used in that case.
    const item_row_key old = row->second.key;
    row->second.key = key;  // `missing` stays as the last listing left it
    if (!added && old == key)
        return std::nullopt;
    paths_changed();
    if (added)
        return std::nullopt;
    // Runs after the path has its new key; otherwise the scan would find this very path on the old
    // version and keep the row.
    if (!drop_superseded(old))
        return std::nullopt;
    return old;
}

// Removes the row of a replaced version unless some path still has its key. The scan covers all
// paths because m_paths is ordered by folder and name, not by row key. Returns false also when no
// such row is stored.
bool item_index_state::drop_superseded(const item_row_key& old)
{
    for (const auto& [where, row] : m_paths)
        if (row.key == old)
            return false;  // a copy of that version elsewhere
    const auto found = m_stored.find(old);
    if (found == m_stored.end())
        return false;
    // The share is worked out from the stored properties, so this precedes the erase.
    count_row(old, found->second.properties, /*add=*/false);
    m_stored.erase(found);
    paths_changed();  // path snapshots point into the stored rows
    return true;
}

// A newer row replaces one still waiting under the same key. The event is set after the mutex is
// released, so a woken thread does not run straight into it.
void item_index_state::queue(const item_row_key& key, pending_row row)
{
    {
        const std::lock_guard hold(m_pending_mutex);
        m_pending.insert_or_assign(key, std::move(row));
    }
    m_context.events.database_maintenance.set();
}

// Changes the index first and queues the database row after m_rows_lock is released. The thumbnail
// travels only in the queued row.
void item_index_state::update_properties(folder_path folder, const item_row_key& key, const prop::set& properties,
                                         const image_signature& signature, const pix::image& thumbnail)
{
    std::optional<item_row_key> dropped;
    {
        const platform::thread_write_lock hold(m_rows_lock);
        if (is_cloud_properties(properties))
            store_cloud(properties, signature);
        else
            dropped = store_local(folder, key, properties, signature);
    }
    // The marker carries just the flag, and its key names the version. It cannot collide with the
    // row queued below, because store_local returns a key only when it differs from the new one.
    if (dropped) {
        pending_row gone;
        gone.superseded = true;
        queue(*dropped, std::move(gone));
    }
    queue(key, pending_row{properties, thumbnail, signature});
}

// Rows of a cloud listing are keyed as add_cloud_items keys them, so a later update reaches the
// same row.
item_row_key stored_key_of(std::int32_t origin, str::cached name, std::uint64_t modified, std::uint64_t size,
                           const prop::set& properties)
{
    if (origin == origin_cloud_listing)
        return cloud_row_key(properties);
    return item_row_key{name, modified, static_cast<std::int64_t>(size)};
}

void item_index_state::update_item(const file_item& item)
{
    update_item(item, item.properties, item.signature, item.thumbnail);
}

// `item` supplies the folder, the origin and the key parts and is not changed; the properties to
// store may differ from its own.
void item_index_state::update_item(const file_item& item, const prop::set& properties,
                                   const image_signature& signature, const pix::image& thumbnail)
{
    update_properties(item.folder, stored_key_of(item.origin, item.name, item.modified, item.size, properties),
                      properties, signature, thumbnail);
}

void item_index_state::add_cloud_items(const std::vector<cloud_item_info>& listed)
{
    // The entries change first and the rows to write are copied from them
    // after, so that the entries' new properties lie side by side in memory
    // for the queries that walk them. An entry listed twice has the row of
    // its earlier change copied before it changes again.
    struct change {
        item_row_key key;
        std::size_t entry;
        std::optional<pending_row> row;  // set when the entry changed again
    };
    std::vector<change> changes;
    changes.reserve(listed.size());
    // Holds indexes into `changes`. If entry 5 comes first and is then listed again, its state is
    // copied to changes[0].row before the second change becomes changes[1].
    std::unordered_map<std::size_t, std::size_t> latest;  // entry -> its last change
    const platform::thread_write_lock hold(m_rows_lock);
    for (const cloud_item_info& file : listed) {
        const cloud_key key = cloud_key_of(file.properties);
        const item_row_key row_key = cloud_row_key(file.properties);
        const std::size_t found = m_cloud.find(key);
        if (found == cloud_entries::npos) {
            (void)m_cloud.add(key, file);
            count_row(row_key, file.properties, /*add=*/true);
            latest[m_cloud.size() - 1] = changes.size();
            changes.push_back({row_key, m_cloud.size() - 1, std::nullopt});
            continue;
        }
        if (const auto earlier = latest.find(found); earlier != latest.end())
            changes[earlier->second].row = pending_row{m_cloud.properties(found), {}, m_cloud.signature(found)};
        // The listing replaces the old properties, except that values with a preserved key are
        // carried over. They have to be read before `assign` overwrites them.
        prop::set merged = file.properties;
        for (const prop::key_val& kept : m_cloud.properties(found))
            if (kept.key->is_preserved())
                merged.insert(kept);
        recount(row_key, m_cloud.properties(found), merged);
        m_cloud.assign(found, std::move(merged), file.signature);
        latest[found] = changes.size();
        changes.push_back({row_key, found, std::nullopt});
    }
    // Collected by row key first, so of two changes with one key the later wins, and
    // m_pending_mutex is held only for the final moves.
    pending_rows queued;
    for (change& c : changes) {
        if (!c.row)
            c.row = pending_row{m_cloud.properties(c.entry), {}, m_cloud.signature(c.entry)};
        queued.insert_or_assign(c.key, std::move(*c.row));
    }
    // Taken while m_rows_lock is held, in the same order as in requeue_all; the opposite order
    // could deadlock.
    const std::lock_guard pending(m_pending_mutex);
    for (auto& [key, row] : queued)
        m_pending.insert_or_assign(key, std::move(row));
    m_context.events.database_maintenance.set();
}

// Replaces all paths. The new map is built before locking, and because it is declared before the
// lock, the old paths it holds after the swap are freed once the lock is gone. Of rows with the
// same folder and name, the last one counts.
void item_index_state::replace_paths(const std::vector<std::pair<folder_path, item_row_key>>& rows)
{
    path_map fresh;
    for (const auto& [folder, key] : rows) {
        fresh[{folder, key.name}].key = key;
    }
    const platform::thread_write_lock hold(m_rows_lock);
    m_paths.swap(fresh);
    paths_changed();
}

// ---- Lookups.

std::shared_ptr<const item_index_state::path_snapshot> item_index_state::snapshot_of_paths() const
{
    // The caller must already hold m_rows_lock, as the maps and their version are read here
    // without it; this mutex guards only the shared snapshot. The rows point into both maps, so
    // they are to be used under that same lock.
    const std::lock_guard hold(m_snapshot_mutex);
    if (m_snapshot && m_snapshot_version == m_rows_version)
        return m_snapshot;
    auto fresh = std::make_shared<path_snapshot>();
    fresh->reserve(m_paths.size());
    for (const auto& [where, row] : m_paths) {
        // A path may have no stored row, so users of the snapshot must expect a null `stored`.
        const auto stored = m_stored.find(row.key);
        fresh->push_back({file_path::of_interned(where.first, where.second), row.key, &row,
                          stored == m_stored.end() ? nullptr : &stored->second});
    }
    // Walks visit every row and add nothing that depends on the order, so
    // the rows go in the order of their stored rows in memory: reading
    // those front to back lets the processor fetch ahead, where the order of
    // the paths jumps all over the heap.
    std::sort(fresh->begin(), fresh->end(), [](const path_snapshot_row& a, const path_snapshot_row& b) {
        // std::less orders pointers to separate allocations, which the plain operator does not
        // promise.
        return std::less<const stored_value*>()(a.stored, b.stored);
    });
    m_snapshot = std::move(fresh);
    m_snapshot_version = m_rows_version;
    return m_snapshot;
}

std::optional<stored_row> item_index_state::find_stored_row(const item_row_key& key) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    const auto found = m_stored.find(key);
    if (found == m_stored.end())
        return std::nullopt;
    return stored_row{key, found->second.properties, found->second.signature};
}

// A row with an empty property set counts as unread; names_to_read and files_to_scan apply the
// same test.
bool item_index_state::has_stored_properties(const item_row_key& key) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    const auto found = m_stored.find(key);
    return found != m_stored.end() && !found->second.properties.empty();
}

// Takes the lock once for the whole batch. Names keep the order of `keys`, and two keys with one
// name yield it twice.
std::vector<str::cached> item_index_state::names_to_read(const std::vector<item_row_key>& keys) const
{
    std::vector<str::cached> out;
    const platform::thread_read_lock hold(m_rows_lock);
    for (const item_row_key& key : keys) {
        const auto found = m_stored.find(key);
        if (found == m_stored.end() || found->second.properties.empty())
            out.push_back(key.name);
    }
    return out;
}

item_index_state::summary_facts item_index_state::summary_info(const item_row_key& key) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    const auto found = m_stored.find(key);
    if (found == m_stored.end())
        return {};
    const prop::set& properties = found->second.properties;
    return {properties.get_int(prop::duration, 0), properties.get_date(prop::created, date_t())};
}

// Lists the files without stored properties by folder. As m_paths runs folder by folder, comparing
// with the last folder in `out` is enough to keep each folder in one entry.
item_index_state::files_by_folder item_index_state::files_to_scan() const
{
    files_by_folder out;
    const platform::thread_read_lock hold(m_rows_lock);
    for (const auto& [where, row] : m_paths) {
        const auto stored = m_stored.find(row.key);
        if (stored != m_stored.end() && !stored->second.properties.empty())
            continue;
        if (out.empty() || out.back().first != where.first)
            out.emplace_back(where.first, std::vector<str::cached>{});
        out.back().second.push_back(row.key.name);
    }
    return out;
}

std::size_t item_index_state::path_count() const
{
    const platform::thread_read_lock hold(m_rows_lock);
    return m_paths.size();
}

std::size_t item_index_state::stored_count() const
{
    const platform::thread_read_lock hold(m_rows_lock);
    return m_stored.size();
}

std::size_t item_index_state::cloud_count() const
{
    const platform::thread_read_lock hold(m_rows_lock);
    return m_cloud.size();
}

// The default-made name stands for the lowest one, so the search lands on the folder's first row.
// An unknown folder gives an empty list.
std::vector<item_row_key> item_index_state::rows_of_folder(folder_path folder) const
{
    std::vector<item_row_key> keys;
    const platform::thread_read_lock hold(m_rows_lock);
    for (auto row = m_paths.lower_bound({folder, str::cached()}); row != m_paths.end() && row->first.first == folder;
         ++row)
        keys.push_back(row->second.key);
    return keys;
}

std::vector<item_index_state::path_entry> item_index_state::path_rows() const
{
    std::vector<path_entry> out;
    const platform::thread_read_lock hold(m_rows_lock);
    out.reserve(m_paths.size());
    // mark_missing may change the flag at the same time under its own read lock, hence the atomic
    // load; no other data hangs on the flag, so relaxed order is enough.
    for (const auto& [where, row] : m_paths)
        out.push_back({where.first, row.key, row.missing.load(std::memory_order_relaxed)});
    return out;
}

std::unordered_map<str::cached, int> item_index_state::value_counts_of(const char* key_name) const
{
    std::unordered_map<str::cached, int> out;
    if (!key_name)
        return out;
    const platform::thread_read_lock hold(m_rows_lock);
    for (const auto& [counted, summary] : m_counters) {
        // Counters that fell to zero stay in the map and are skipped here.
        if (summary.items <= 0 || !counted.second)
            continue;
        if (counted.first != key_name && std::strcmp(counted.first, key_name) != 0)
            continue;
        // Equal texts at different addresses intern to one key, so their counts add up.
        out[str::string_pool::instance().intern_static(counted.second)] += summary.items;
    }
    return out;
}

item_summary item_index_state::counter_summary(const char* key_name, const char* value) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    const auto found = m_counters.find({key_name, value});
    return found == m_counters.end() ? item_summary{} : found->second;
}

// Counts path rows per folder text, on top of what `counts` already holds.
void item_index_state::count_values(std::unordered_map<std::string, int>& counts) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    for (const auto& [where, row] : m_paths)
        ++counts[where.first.str()];
}

// Visits a stored row once, however many paths lead to it, then the cloud entries. `visit` runs
// under the read lock, so it must not call anything that takes m_rows_lock for writing, which
// would wait for itself.
void item_index_state::for_each_properties(const std::function<void(const prop::set&)>& visit) const
{
    const platform::thread_read_lock hold(m_rows_lock);
    for (const auto& [key, value] : m_stored)
        visit(value.properties);
    for (std::size_t i = 0; i < m_cloud.size(); ++i)
        visit(m_cloud.properties(i));
}

void item_index_state::distinct_values(const prop::key* k, std::unordered_map<std::string, int>& counts) const
{
    if (!k)
        return;
    for_each_properties([&](const prop::set& properties) {
        // Kept per property set, so a set with the same text twice adds 1 and the result tells how
        // many sets have the value.
        std::vector<std::string> seen;
        for (auto e = properties.lower_bound(k); e != properties.end() && e->key == k; ++e) {
            if (e->is_empty())
                continue;
            char buffer[64];
            std::string text = e->format(buffer, sizeof buffer, /*approximate=*/false, /*compact=*/true);
            if (std::find(seen.begin(), seen.end(), text) != seen.end())
                continue;
            ++counts[text];
            seen.push_back(std::move(text));
        }
    });
}

void item_index_state::count_value_words(prop::value_word_counts& counts) const
{
    for_each_properties([&counts](const prop::set& properties) { properties.count_value_words(counts); });
}

// Reads the totals from the counters without visiting rows. Values no longer in use and null or
// empty texts are left out.
prop::value_word_counts item_index_state::value_counts() const
{
    prop::value_word_counts out;
    const platform::thread_read_lock hold(m_rows_lock);
    out.reserve(m_counters.size());
    for (const auto& [counted, summary] : m_counters)
        if (summary.items > 0 && counted.second && *counted.second)
            out.emplace(counted, summary.items);
    return out;
}

// ---- The item assembler's lasting effects.

void item_index_state::mark_missing(folder_path folder, const std::vector<str::cached>& listed_names)
{
    // A read lock will do, as only atomic flags change and the map keeps its shape. `listed_names`
    // must be sorted by strcmp, or the binary search could miss a listed file and mark it missing.
    const platform::thread_read_lock hold(m_rows_lock);
    for (auto row = m_paths.lower_bound({folder, str::cached()}); row != m_paths.end() && row->first.first == folder;
         ++row) {
        const str::cached name = row->first.second;
        const bool listed = std::binary_search(listed_names.begin(), listed_names.end(), name,
                                               [](str::cached a, str::cached b) {
                                                   return std::strcmp(a.c_str(), b.c_str()) < 0;
                                               });
        // Stores either outcome, so a file that is listed again loses its mark.
        row->second.missing.store(!listed, std::memory_order_relaxed);
    }
}

// An entry counts only while its last_scan equals the given write time, so a sidecar changed since
// then is not answered from here.
std::optional<prop::set> item_index_state::cached_sidecar(const file_path& path, std::int32_t last_write)
{
    const platform::thread_read_lock hold(m_rows_lock);
    const auto found = m_xmp_cache.find(path);
    if (found == m_xmp_cache.end() || found->second.get_int(prop::last_scan, 0) != last_write)
        return std::nullopt;
    return found->second;
}

// `properties` must carry the sidecar's write time in last_scan, or cached_sidecar will not accept
// the entry.
void item_index_state::store_sidecar(const file_path& path, const prop::set& properties)
{
    const platform::thread_write_lock hold(m_rows_lock);
    m_xmp_cache.insert_or_assign(path, properties);
}

}  // namespace te
