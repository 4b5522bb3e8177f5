/*
 * Turns batches of database rows into a new row map and counter maps, then swaps them into the
 * item index together. A batch passes two stages: store() moves its rows into m_loaded and notes
 * the new entries, then count() adds the values of those entries to the counters of one part. The
 * ready counts m_received and m_stored tell the next stage how many batches it may take, and
 * closing them ends the loops. Without helpers the same stages run on the caller's thread.
 */
#include "catalogue/index_row_loader.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace te {

namespace {

// The counting part of the values of `k` (invariant 2). Values that differ
// from file to file miss the table of recent values and cost the most, so
// Size, Created and Modified go to parts of their own while there are
// enough.
std::size_t part_of(const prop::key* k, std::size_t parts)
{
    // With 3 parts Size goes to 0, Created to 1, Modified to 2, and a key of code 7 to (3 + 7) % 3
    // = 1; with 1 part everything goes to 0.
    const prop::key* costly[] = {prop::size, prop::created, prop::modified};
    if (k == prop::year)
        k = prop::created;
    for (std::size_t i = 0; i < std::size(costly); ++i)
        if (k == costly[i])
            return i % parts;
    return (std::size(costly) + k->code) % parts;
}

}  // namespace

// One helper stores, so there is one part fewer than helpers, but at least one: 0, 1 or 2 helpers
// give 1 part, 4 give 3.
item_index_state::row_loader::row_loader(item_index_state& index, unsigned helpers)
    : m_index(index),
      m_helped(helpers > 0),
      m_parts(std::max(helpers, 2u) - 1),
      m_crew(helpers, "index load")
{
    for (counter_map& counters : m_parts) {
        counters.max_load_factor(1.0f);
        m_caches.push_back(std::make_unique<counted_value[]>(counter_cache_size));
    }
    if (!m_helped)
        return;
    try {
        // Storing is posted ahead of counting: with one helper both tasks share its thread, and a
        // count_all() run first would wait for batches that nobody stores.
        m_crew.post([this] { store_all(); });
        for (std::size_t part = 0; part < m_parts.size(); ++part)
            m_crew.post([this, part] { count_all(part); });
    } catch (...) {
        m_received.close();  // the tasks posted end, and the crew can go
        throw;
    }
}

item_index_state::row_loader::~row_loader()
{
    m_received.close();  // the helpers end with what they have
}

item_index_state::row_loader::batch& item_index_state::row_loader::batch_at(std::size_t index)
{
    const std::lock_guard hold(m_mutex);
    return m_batches[index];
}

void item_index_state::row_loader::expect(std::size_t rows)
{
    m_loaded.reserve(rows);
}

void item_index_state::row_loader::add(std::vector<stored_row> rows)
{
    {
        const std::lock_guard hold(m_mutex);
        m_batches.push_back({std::move(rows), {}});
    }
    ++m_added;
    if (!m_helped) {
        store(batch_at(m_added - 1));
        m_stored.publish(m_added);
        return;
    }
    m_received.publish(m_added);
}

void item_index_state::row_loader::store(batch& rows)
{
    rows.added.assign(rows.rows.size(), nullptr);
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        stored_row& row = rows.rows[i];
        const auto [it, stored] = m_loaded.try_emplace(row.key, stored_value{std::move(row.properties), row.signature, {}});
        if (stored)
            rows.added[i] = &*it;
    }
    rows.rows = {};
}

void item_index_state::row_loader::count(const batch& rows, std::size_t part)
{
    counter_map& counters = m_parts[part];
    counted_value* cache = m_caches[part].get();
    for (const stored_map::value_type* row : rows.added) {
        if (row == nullptr)
            continue;  // a later row of a key already stored
        std::optional<item_summary::row_share> share;
        for (const prop::key_val& e : row->second.properties) {
            if (!e.key->is_summarised() || part_of(e.key, m_parts.size()) != part)
                continue;
            // Worked out at the first value this part takes, so a row with none of its keys costs
            // no share.
            if (!share)
                share = item_summary::share_of(row->first, row->second.properties);
            add_share(counters_of(counters, cache, e), *share, /*add=*/true);
        }
    }
}

void item_index_state::row_loader::store_all()
{
    // Closes m_stored even when store() throws, or the counting parts would wait for ever.
    const close_on_exit closing(m_stored);
    std::size_t done = 0;
    for (std::size_t ready = m_received.wait_beyond(0); ready > done; ready = m_received.wait_beyond(done))
        for (; done < ready; ++done) {
            store(batch_at(done));
            m_stored.publish(done + 1);
        }
}

void item_index_state::row_loader::count_all(std::size_t part)
{
    std::size_t done = 0;
    for (std::size_t ready = m_stored.wait_beyond(0); ready > done; ready = m_stored.wait_beyond(done))
        for (; done < ready; ++done)
            count(batch_at(done), part);
}

void item_index_state::row_loader::install(std::vector<cloud_item_info> cloud)
{
    m_received.close();
    if (!m_helped) {
        // add() has published every batch by now, so with the count closed the loop below takes
        // them all and ends.
        m_stored.close();
        count_all(0);
    }
    m_crew.wait();
    counter_map counters = std::move(m_parts[0]);
    for (std::size_t part = 1; part < m_parts.size(); ++part)
        counters.merge(m_parts[part]);
    m_index.swap_in_loaded(m_loaded, counters, std::move(cloud));
}

}  // namespace te
