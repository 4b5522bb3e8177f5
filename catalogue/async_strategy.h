// catalogue/async_strategy.h: how workers and the browsing state hand work
// to the threads that own a resource: the database thread (which alone
// touches the metadata cache), the locations thread (the offline place
// table), the shared async workers and the user-interface thread (which
// alone writes shown items). The shell's work posting implements it; tools
// and tests use direct_async_strategy. Tasks may be called after the
// caller's stack is gone: they capture values and shared pointers only.
// Any thread may post; no operation waits for the work.
#pragma once

#include "catalogue/item_flag_map.h"

#include <functional>
#include <utility>

namespace te {

class database;
class location_cache;

class async_strategy {
public:
    virtual ~async_strategy() = default;

    // Runs `task` on the database thread with the open database.
    virtual void queue_database(std::function<void(database&)> task) = 0;
    // As queue_database, for a read the user waits for (a stored thumbnail
    // or flag of a shown item): it may run inside a long write's
    // transaction, so it must not write. By default queued as any task.
    virtual void queue_database_read(std::function<void(database&)> task) { queue_database(std::move(task)); }
    // As queue_database, for maintenance that nobody waits for (the cleanup
    // after an indexing walk): it may wait until the database thread has
    // nothing else to do. By default queued as any task.
    virtual void queue_database_maintenance(std::function<void(database&)> task)
    {
        queue_database(std::move(task));
    }
    // Runs `task` on the locations thread with the place table.
    virtual void queue_location(std::function<void(location_cache&)> task) = 0;
    // Runs `task` on the user-interface thread.
    virtual void queue_ui(std::function<void()> task) = 0;
    // Runs `task` on one of the async workers (several may run at once).
    virtual void queue_async(std::function<void()> task) = 0;
    // Reads every stored item flag on the database thread and calls `done`
    // with them on one of the async workers (an empty map when the read
    // failed), so that what follows need not wait for the user-interface
    // thread.
    virtual void load_item_flags(std::function<void(item_flag_map)> done) = 0;
};

// Runs every task at once on the posting thread, with the given database
// and place table (which must outlive it). For single-threaded tools and
// tests; the caller makes sure one thread at a time uses `db`.
class direct_async_strategy final : public async_strategy {
public:
    direct_async_strategy(database& db, location_cache& places) : m_db(db), m_places(places) {}

    void queue_database(std::function<void(database&)> task) override { task(m_db); }
    void queue_location(std::function<void(location_cache&)> task) override { task(m_places); }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_async(std::function<void()> task) override { task(); }
    void load_item_flags(std::function<void(item_flag_map)> done) override;

private:
    database& m_db;
    location_cache& m_places;
};

}  // namespace te
