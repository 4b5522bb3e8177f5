// Tests of the task queue: order (maintenance last, reads between the steps
// of a long task but never past a write), re-entrant enqueue, logged exceptions,
// stopping once stop is requested, and several threads serving one queue.
#include "foundation/task_queue.h"

#include "foundation/error_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drops the final character, the line end, then cuts after the last newline that remains: "a\nb\n"
// becomes "a\nb" and gives "b". With a single line rfind returns npos, and npos + 1 wraps to 0, so
// the whole text is returned.
std::string last_log_line()
{
    std::string text = te::log_stream().text();
    // pop_back on an empty string is undefined.
    if (!text.empty())
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

class TaskQueue : public testing::Test {
protected:
    // Must stay declared before queue: members are initialised in declaration order, and the
    // queue's initialiser takes a token from this source.
    std::stop_source closing;
    platform::task_queue queue{closing.get_token()};
    std::vector<std::string> ran;
};

TEST_F(TaskQueue, RunsQueuedTasksOldestFirstInOneCall)
{
    queue.run();  // empty: returns at once
    for (const char* name : {"a", "b", "c"})
        queue.enqueue([this, name] { ran.push_back(name); });
    // Enqueueing has to set the wake event, because that is what a waiting worker sleeps on.
    EXPECT_TRUE(queue.wake_event().try_wait());
    queue.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TaskQueue, TaskEnqueuedByATaskRunsInTheSameCallAfterIt)
{
    queue.enqueue([this] {
        // Goes behind "second", which was queued before the run began; hence outer, second, inner.
        queue.enqueue([this] { ran.push_back("inner"); });
        ran.push_back("outer");
    });
    queue.enqueue([this] { ran.push_back("second"); });
    queue.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "second", "inner"}));
}

TEST_F(TaskQueue, MaintenanceWaitsUntilNoOtherTaskDoes)
{
    // The ordinary task queued from inside maintenance 1 overtakes maintenance 2, although that
    // one has waited longer.
    queue.enqueue_maintenance([this] {
        ran.push_back("maintenance 1");
        queue.enqueue([this] { ran.push_back("queued by maintenance"); });
    });
    queue.enqueue_maintenance([this] { ran.push_back("maintenance 2"); });
    queue.enqueue_read([this] { ran.push_back("read"); });
    queue.enqueue([this] { ran.push_back("write"); });
    EXPECT_TRUE(queue.wake_event().try_wait());
    queue.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"read", "write", "maintenance 1", "queued by maintenance",
                                             "maintenance 2"}));
}

// A long task lets the reads at the head of the queue run between its
// steps; a read behind a write waits for the write, after the long task.
TEST_F(TaskQueue, RunReadsRunsTheReadsAtTheHeadOnly)
{
    queue.enqueue_maintenance([this] {
        ran.push_back("long: step 1");
        queue.enqueue_read([this] { ran.push_back("read 1"); });
        queue.enqueue_read([this] { ran.push_back("read 2"); });
        queue.enqueue([this] { ran.push_back("write"); });
        queue.enqueue_read([this] { ran.push_back("read after the write"); });
        // Called from inside a running task. It takes read 1 and read 2 and stops at the write, so
        // the last read cannot see the state from before that write.
        queue.run_reads();
        ran.push_back("long: step 2");
        queue.run_reads();  // a write heads the queue: nothing runs
    });
    queue.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"long: step 1", "read 1", "read 2", "long: step 2", "write",
                                             "read after the write"}));
}

TEST_F(TaskQueue, LogsAThrowingTaskAndGoesOn)
{
    // The counter is global and earlier tests may have raised it, so the test compares its growth.
    const int before = te::exception_count;
    queue.enqueue([] { throw std::runtime_error("x"); });
    queue.enqueue([this] { ran.push_back("after throw"); });
    queue.run();
    EXPECT_EQ(te::exception_count, before + 1);
    EXPECT_EQ(last_log_line(), "void __thiscall platform::task_queue::run(void) - x");

    // Calling an empty std::function throws std::bad_function_call. Its message differs between
    // standard libraries, so the check below covers just the fixed start of the log line.
    queue.enqueue(std::function<void()>());
    queue.enqueue([this] { ran.push_back("after empty"); });
    queue.run();
    EXPECT_EQ(te::exception_count, before + 2);
    // rfind with position 0 can match nowhere but at the start, which makes this a prefix test.
    EXPECT_EQ(last_log_line().rfind("void __thiscall platform::task_queue::run(void) - ", 0), 0u);
    EXPECT_EQ(ran, (std::vector<std::string>{"after throw", "after empty"}));
}

TEST_F(TaskQueue, StopsOnClosingAndDestroysWhatIsLeftUnrun)
{
    // Each task captures a copy of its pointer, so a use count of 2 means that the task still
    // exists and 1 that it has been destroyed.
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    {
        // A queue in its own block, so that its destruction can be observed before the test ends.
        platform::task_queue closing_queue(closing.get_token());
        closing_queue.enqueue([this, first] { ran.push_back("first"); });
        closing_queue.enqueue([this, second] { ran.push_back("second"); });
        closing.request_stop();
        // With stop already requested, run takes the first task off the queue and destroys it
        // without calling it, then leaves the second where it is. That one goes with the queue at
        // the end of the block.
        closing_queue.run();
        EXPECT_EQ(first.use_count(), 1) << "the first task is dropped";
        EXPECT_EQ(second.use_count(), 2) << "the second task stays queued";
    }
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(TaskQueue, EndsARunInProgressAfterItsCurrentTask)
{
    queue.enqueue([this] {
        ran.push_back("closing");
        closing.request_stop();
    });
    queue.enqueue([this] { ran.push_back("never"); });
    queue.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"closing"}));
}

TEST_F(TaskQueue, SharedBySeveralWorkersRunsEachTaskOnce)
{
    constexpr int producers = 4;
    constexpr int tasks_each = 500;
    // One counter per task: producer 2 numbers its task 7 as 2 * 500 + 7 = 1007.
    std::vector<std::atomic<int>> runs(producers * tasks_each);
    // Manual reset, so that a single set releases all four workers and not just one.
    platform::event stop(platform::reset_mode::manual);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            platform::event* const events[] = {&queue.wake_event(), &stop};
            // Index 0 is the wake event; the stop event has index 1 and ends the loop.
            while (platform::wait_any(events) == 0)
                queue.run();
            // A worker may see the stop event while tasks are still queued, so each worker empties
            // the queue once more.
            queue.run();
        });
    }
    std::vector<std::thread> producer_threads;
    for (int p = 0; p < producers; ++p) {
        producer_threads.emplace_back([&, p] {
            for (int i = 0; i < tasks_each; ++i)
                queue.enqueue([&runs, n = p * tasks_each + i] { ++runs[n]; });
        });
    }
    // The producers must be done before stop is set; a task enqueued after the workers' last run
    // would never be run.
    for (auto& t : producer_threads)
        t.join();
    stop.set();
    for (auto& t : workers)
        t.join();
    for (std::size_t n = 0; n < runs.size(); ++n)
        ASSERT_EQ(runs[n], 1) << "task " << n;
}

}  // namespace
