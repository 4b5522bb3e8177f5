// shell/thread_table.h: the twelve worker threads of a run, in start order,
// with the names a debugger shows (at most 15 bytes, the system's limit).
// `worker_threads` starts one thread per body in this order, each named
// from the table and given an alternate signal stack (so that a stack
// overflow in a body is recorded by the crash handler) before its body
// runs, and joins them in the same order; a close may wait for them only
// for a while and leave the ones still busy running. Each runs with the run's closing
// token as its transfer stop (web/transfer_stop.h), so a thread waiting on
// a server returns within about a second of stop().
// The bodies set their own priority: the database thread keeps the normal
// one, the indexing thread takes the idle one, the others nice 10.
#pragma once

#include "foundation/app_context.h"
#include "foundation/no_copy.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace te {

enum class worker_thread : std::size_t {
    cache,
    decode_video,
    decode_audio,
    media_read,
    locations,
    check_for_updates,
    indexing,
    media_preview,
    async_1,
    async_2,
    async_3,
    async_4,
};

inline constexpr std::size_t worker_thread_count = 12;

inline constexpr std::array<const char*, worker_thread_count> worker_thread_names{
    "cache",     "decode_video",    "decode_audio", "media read",    "locations", "CheckForUpdates",
    "indexing",  "media_preview",   "async_1",      "async_2",       "async_3",   "async_4",
};

// The name of `which`.
constexpr const char* thread_name(worker_thread which)
{
    return worker_thread_names[static_cast<std::size_t>(which)];
}

class worker_threads final : public no_copy {
public:
    using bodies = std::array<std::function<void()>, worker_thread_count>;

    // Nothing started yet; `context` ends the run at stop().
    explicit worker_threads(app_context& context) : m_context(context) {}
    // stop().
    ~worker_threads() override;

    // Starts one thread per body (an empty body: a thread that ends at
    // once), in table order. A thread that cannot be started throws
    // std::system_error; the threads started before it keep running until
    // stop().
    void start(bodies run);

    // The run's one stop sequence: marks the run as closing (which stops
    // every transfer of the threads), signals the exit event, and only then
    // joins every thread in start order, so a worker waiting on its queue,
    // on the database or on the network always wakes and ends.
    // Later calls do nothing. Must not be called from a worker thread.
    void stop();

    // The same sequence, but waits at most `grace` for the threads to end
    // (a worker stops at its next file, which may be long in coming: a
    // large file, a slow disk, a busy processor at the idle priority).
    // Joins those that ended; the count of those still running, which stay
    // in the table (a later stop() waits for them). A caller that leaves
    // them must end the process without destroying what they use.
    [[nodiscard]] std::size_t stop(std::chrono::milliseconds grace);

    // The threads started and not yet joined.
    std::size_t size() const { return m_threads.size(); }

private:
    struct endings;  // which threads have ended, shared with them

    app_context& m_context;
    std::shared_ptr<endings> m_endings;
    std::vector<std::thread> m_threads;  // not yet joined, in start order
    std::vector<std::size_t> m_slots;    // each one's place in the table
};

}  // namespace te
