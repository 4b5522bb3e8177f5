// Tests of the worker thread body and the latched process-wide events.
#include "shell/workers.h"

#include "foundation/job_counters.h"
#include "shell/closing.h"
#include "shell/global_events.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

class StartWorker : public testing::Test {
protected:
    void TearDown() override
    {
        te::is_closing = false;
        events.exit.reset();
        events.database_ready.reset();
    }

    void close_and_join(std::vector<std::thread>& workers)
    {
        te::is_closing = true;
        events.exit.set();
        for (auto& w : workers)
            w.join();
    }

    te::global_events& events = te::global_events::get();
    platform::task_queue queue;
};

TEST_F(StartWorker, ServesItsQueueNamedOnceTheDatabaseIsReady)
{
    std::vector<std::thread> workers;
    for (const char* name : {"async_1", "async_2", "async_3", "async_4"})
        workers.emplace_back(te::start_worker, std::ref(queue), name);

    platform::event done;
    std::string name;
    int jobs_while_running = 0;
    queue.enqueue([&] {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        jobs_while_running = te::running_jobs;
        done.set();
    });
    EXPECT_FALSE(done.try_wait()) << "no task runs before the database is ready";
    events.database_ready.set();  // latched: all four workers start
    done.wait();
    EXPECT_EQ(name.rfind("async_", 0), 0u);
    EXPECT_GE(jobs_while_running, 1);
    close_and_join(workers);
}

TEST_F(StartWorker, EndsOnExitBeforeTheDatabaseIsReady)
{
    std::vector<std::thread> workers;
    workers.emplace_back(te::start_worker, std::ref(queue), "locations");
    workers.emplace_back(te::start_worker, std::ref(queue), "media_preview");
    close_and_join(workers);
}

}  // namespace
