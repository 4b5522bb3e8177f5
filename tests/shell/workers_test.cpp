// Tests of the worker thread body and the latched process-wide events.
#include "shell/workers.h"

#include "foundation/app_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The number of this process's threads named `prefix`... that the kernel
// shows asleep (state S: blocked in a wait, here the worker's poll).
int workers_asleep(const std::string& prefix)
{
    int asleep = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::string stat;
        std::getline(std::ifstream(task.path() / "stat"), stat);
        const std::size_t state = stat.rfind(") ");
        if (state != std::string::npos && stat.compare(state + 2, 1, "S") == 0)
            ++asleep;
    }
    return asleep;
}

// Waits, for at most five seconds, until `count` threads named `prefix`...
// are asleep; true when they are.
bool wait_until_asleep(const std::string& prefix, int count)
{
    for (int tries = 0; tries < 500; ++tries) {
        if (workers_asleep(prefix) == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class StartWorker : public testing::Test {
protected:
    void close_and_join(std::vector<std::thread>& workers)
    {
        context.begin_closing();
        events.exit.set();
        for (auto& w : workers)
            w.join();
    }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::global_events& events = context.events;
    platform::task_queue queue{context.closing_token()};
};

TEST_F(StartWorker, ServesItsQueueNamedOnceTheDatabaseIsReady)
{
    std::vector<std::thread> workers;
    for (const char* name : {"async_1", "async_2", "async_3", "async_4"})
        workers.emplace_back(te::start_worker, std::ref(context), std::ref(queue), name);

    platform::event done;
    std::atomic<bool> ran{false};
    std::string name;
    int jobs_while_running = 0;
    queue.enqueue([&] {
        ran = true;
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        jobs_while_running = context.jobs.running_jobs;
        done.set();
    });
    // Once every worker sleeps with a task queued, they wait on the gate: a
    // worker past it would have run the task before sleeping on its queue.
    EXPECT_TRUE(wait_until_asleep("async_", 4));
    EXPECT_FALSE(ran) << "no task runs before the database is ready";
    events.database_ready.set();  // latched: all four workers start
    done.wait();
    EXPECT_EQ(name.rfind("async_", 0), 0u);
    EXPECT_GE(jobs_while_running, 1);
    close_and_join(workers);
}

TEST_F(StartWorker, EndsOnExitBeforeTheDatabaseIsReady)
{
    std::atomic<bool> ran{false};
    queue.enqueue([&] { ran = true; });
    std::vector<std::thread> workers;
    workers.emplace_back(te::start_worker, std::ref(context), std::ref(queue), "locations");
    workers.emplace_back(te::start_worker, std::ref(context), std::ref(queue), "media_preview");
    close_and_join(workers);
    EXPECT_FALSE(ran) << "no task runs before the database is ready";
    EXPECT_EQ(context.jobs.running_jobs, 0);
}

}  // namespace
