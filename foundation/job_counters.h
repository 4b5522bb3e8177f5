// foundation/job_counters.h: process-wide counters of running work, shown by
// the diagnostics and written into crash reports, and the guard that raises
// a counter while a job runs. All counters are atomics; any thread.
#pragma once

#include "foundation/no_copy.h"

#include <atomic>
#include <cstdint>

namespace te {

// Batches of work running on workers, the database and the indexing thread.
extern std::atomic<std::int32_t> running_jobs;
// Indexing passes running.
extern std::atomic<std::int32_t> indexing_count;
// Item scans (refreshes of shown items) running.
extern std::atomic<std::int32_t> scanning_items;
// Items read by the indexer since start.
extern std::atomic<std::int32_t> items_indexed;
// Items written to the metadata database since start.
extern std::atomic<std::int32_t> items_saved;
// Size of the metadata database file in bytes.
extern std::atomic<std::int64_t> cache_size;

// Raises `counter` by one while it lives; lowers it again when the scope
// ends, also when it ends by an exception.
class scope_locked_inc final : public no_copy {
public:
    explicit scope_locked_inc(std::atomic<std::int32_t>& counter) : m_counter(counter) { ++m_counter; }
    ~scope_locked_inc() override { --m_counter; }

private:
    std::atomic<std::int32_t>& m_counter;
};

}  // namespace te
