// catalogue/index_row_loader.h: installs the rows of a database load in the
// item index while the load still reads them. The database thread hands
// each batch of decoded rows over in table order and reads on; one helper
// stores the rows in a new hash map and others count their values behind
// it, so that little is left to do once the last row is read.
//
// Invariants:
//  1. Rows are stored in the order added; the first row of a key wins and
//     later rows of it are dropped, as install_loaded_rows does.
//  2. Each counter is counted by one part, in row order (a counter's latest
//     dates depend on that order): a part takes the values of some property
//     keys, Created together with Year, which both count years. The parts'
//     counters are disjoint and merge without a clash.
//  3. Counting parts read only the keys and values of entries already
//     stored; later inserts, rehashes included, touch only the map's own
//     links, so the parts need no lock on the map.
//  4. The index itself changes only in install(), under its lock.
// Threads: one thread (the database thread) makes the loader, adds and
// installs; the helpers are the loader's own.
#pragma once

#include "catalogue/item_index_state.h"
#include "foundation/ready_count.h"
#include "foundation/work_crew.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace te {

class item_index_state::row_loader : public no_copy {
public:
    // A load into `index`. With `helpers` threads the rows are stored and
    // counted while the load goes on; with none, add() stores and install()
    // counts on the calling thread. Throws std::system_error when a helper
    // cannot be started.
    row_loader(item_index_state& index, unsigned helpers);
    // Without install() the index stays as it was.
    ~row_loader() override;

    // Makes room for `rows` rows, before the first add(): a map that grows
    // as rows come copies its table again and again.
    void expect(std::size_t rows);

    // Takes the next rows of the load, in table order.
    void add(std::vector<stored_row> rows);

    // Waits for the helpers, then makes the rows added the index's stored
    // rows and `cloud` its cloud entries (one already held stays), counting
    // them all anew; `paths` and the pending rows stay. Once. Rethrows what
    // a helper threw; the index is then unchanged.
    void install(std::vector<cloud_item_info> cloud);

private:
    struct batch {
        std::vector<stored_row> rows;  // freed once stored
        std::vector<const stored_map::value_type*> added;  // by row: its entry; null for a later row of a key
    };

    batch& batch_at(std::size_t index);
    void store(batch& rows);
    void count(const batch& rows, std::size_t part);
    // The helpers' tasks: store every batch received; count every batch
    // stored.
    void store_all();
    void count_all(std::size_t part);

    item_index_state& m_index;
    const bool m_helped;
    std::mutex m_mutex;           // guards the structure of m_batches
    std::deque<batch> m_batches;  // a deque: a batch stays put while more are added
    std::size_t m_added = 0;      // batches added so far
    stored_map m_loaded;
    std::vector<counter_map> m_parts;  // the counters of each counting part
    std::vector<std::unique_ptr<counted_value[]>> m_caches;  // each part's table of recent values
    ready_count m_received;       // batches added
    ready_count m_stored;         // batches stored
    work_crew m_crew;             // last: goes first, once its tasks end
};

}  // namespace te
