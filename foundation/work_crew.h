// foundation/work_crew.h: a few helper threads that run the tasks of one
// job while the thread that posts them goes on producing more (the database
// thread stepping through stored rows while the helpers decode them).
//
// Rules:
//  1. Tasks start in the order posted and may run at the same time; each
//     runs exactly once, on a helper or on the posting thread.
//  2. post() waits while `2 x helpers` tasks are queued, so a producer that
//     is faster than the helpers never holds more than that in memory.
//  3. wait() runs queued tasks on the calling thread too, and returns when
//     every task posted so far has finished; the crew can then take more.
//  4. A task that throws ends itself only; wait() rethrows the first such
//     exception once every task has finished, and forgets it.
//  5. With no helpers every task runs inside post().
// The helpers end with the crew. One thread posts and waits; the tasks
// themselves must not use the crew.
#pragma once

#include "foundation/no_copy.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace te {

class work_crew : public no_copy {
public:
    // A crew of `helpers` threads named `name` (0: none). Throws
    // std::system_error when a thread cannot be started; the threads
    // already started end again.
    work_crew(unsigned helpers, const char* name);
    // Waits for the tasks still queued (a task's exception is only logged),
    // then ends the helpers.
    ~work_crew() override;

    // Queues `task` (runs it at once without helpers); waits first while
    // the queue is full (rule 2).
    void post(std::function<void()> task);

    // Returns when every posted task has finished (rule 3); rethrows the
    // first exception a task threw (rule 4).
    void wait();

    // The helpers worth starting beside the calling thread: one less than
    // the hardware threads, at most `limit`.
    static unsigned helpers_for(unsigned limit);

private:
    void serve();
    // Takes the oldest queued task and counts it running; none when none is
    // queued. With m_mutex held.
    [[nodiscard]] std::optional<std::function<void()>> take_task();
    // Runs `task`, taken by take_task, with `hold` (on m_mutex) released,
    // then counts it finished and keeps its exception when it is the first.
    void run_taken(std::function<void()> task, std::unique_lock<std::mutex>& hold);

    std::mutex m_mutex;
    std::condition_variable m_work;   // a task was queued, or the crew ends
    std::condition_variable m_space;  // a task was taken or finished
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_running = 0;        // tasks taken and not yet finished
    std::size_t m_limit;              // queued tasks post() lets wait
    bool m_ending = false;
    std::exception_ptr m_failure;     // the first exception since the last wait()
    std::vector<std::thread> m_helpers;
};

}  // namespace te
