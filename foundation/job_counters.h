// foundation/job_counters.h: counters of running work, shown by the
// diagnostics and written into crash reports, and the guard that raises a
// counter while a job runs. One set belongs to the run's app_context. All
// counters are atomics, the texts guarded by their own lock; any thread.
#pragma once

#include "foundation/no_copy.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace te {

// A text that one thread sets and others read.
class shared_text final : public no_copy {
public:
    void set(std::string text)
    {
        const std::lock_guard hold(m_mutex);
        m_text = std::move(text);
    }
    std::string get() const
    {
        const std::lock_guard hold(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

struct job_counters {
    // Batches of work running on workers, the database and the indexing thread.
    std::atomic<std::int32_t> running_jobs{0};
    // Indexing passes running.
    std::atomic<std::int32_t> indexing_count{0};
    // Item scans (refreshes of shown items) running.
    std::atomic<std::int32_t> scanning_items{0};
    // Items read by the indexer since start.
    std::atomic<std::int32_t> items_indexed{0};
    // Items written to the metadata database since start.
    std::atomic<std::int32_t> items_saved{0};
    // Commands, tracked pop-up menus and context menus in progress: while
    // above 0 the pointer and the media controls stay shown.
    std::atomic<std::int32_t> interaction_depth{0};
    // Commands and context menus in progress (not a tool bar's drop-down
    // menu): while above 0 a slideshow or a playing item that reaches its
    // end does not go on to the next item; the automatic run ends.
    std::atomic<std::int32_t> command_depth{0};
    // Size of the metadata database file in bytes.
    std::atomic<std::int64_t> cache_size{0};
    // Live media release guards: while above 0 the shown search is not
    // reloaded, because a command is changing files the player may hold.
    std::atomic<std::int32_t> media_release_guards{0};
    // Why the metadata database could not store its last rows, with the
    // cause ("... : No space left on device"); "" since a flush stored them.
    shared_text cache_write_failure;
};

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
