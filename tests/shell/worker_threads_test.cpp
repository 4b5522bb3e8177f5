// Tests of the worker threads of a run: the twelve named threads, the stop
// sequence (closing flag, exit event, joins), the database thread serving
// flag tasks, the newest-only preview requests, the
// indexing lock shared with another copy, and closing with work queued.
#include "shell/database_tasks.h"
#include "shell/database_thread.h"
#include "shell/indexing_thread.h"
#include "shell/latest_preview.h"
#include "shell/thread_table.h"
#include "shell/workers.h"

#include "catalogue/database.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "platform/event.h"
#include "platform/faulty_write_fs.h"
#include "support/faulty_sqlite_vfs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <latch>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string this_thread_name()
{
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    return buffer;
}

class WorkerThreads : public testing::Test {
protected:
    // Closes the run and joins `threads`.
    void close_and_join(std::vector<std::thread>& threads)
    {
        context.begin_closing();
        context.events.exit.set();
        for (auto& t : threads)
            t.join();
    }

    te::app_context context{std::make_unique<platform::null_secret_backend>()};
};

TEST_F(WorkerThreads, TwelveNamedThreadsStartInOrderAndJoin)
{
    for (const char* name : te::worker_thread_names)
        EXPECT_LE(std::strlen(name), 15u) << name;

    std::array<std::string, te::worker_thread_count> names;
    std::latch started(te::worker_thread_count);
    te::worker_threads::bodies bodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        bodies[i] = [&, i] {
            names[i] = this_thread_name();
            started.count_down();
            context.events.exit.wait();
        };
    }
    {
        te::worker_threads threads(context);
        threads.start(std::move(bodies));
        EXPECT_EQ(threads.size(), te::worker_thread_count);
        started.wait();
        threads.stop();  // returns only after all twelve have ended
        EXPECT_TRUE(context.is_closing());
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], te::worker_thread_names[i]);
}

TEST_F(WorkerThreads, StopSetsTheClosingFlagBeforeTheExitEventAndJoinsEveryThread)
{
    std::atomic<int> saw_closing{0};
    std::atomic<int> ended{0};
    te::worker_threads::bodies bodies;
    for (auto& body : bodies) {
        body = [&] {
            context.events.exit.wait();  // latched: every thread wakes
            if (context.is_closing())
                ++saw_closing;
            ++ended;
        };
    }
    te::worker_threads threads(context);
    threads.start(std::move(bodies));
    threads.stop();
    EXPECT_EQ(threads.size(), 0u);
    EXPECT_EQ(ended, static_cast<int>(te::worker_thread_count)) << "every thread ended before stop returned";
    EXPECT_EQ(saw_closing, static_cast<int>(te::worker_thread_count)) << "the flag was set before the event";

    threads.stop();  // again: nothing to do
    EXPECT_TRUE(context.events.exit.try_wait());
}

// A close waits only a while for a worker busy with something long (a large
// file, a slow disk, a starved idle-priority thread): the others are
// joined, the busy one is left running and counted, and a later stop waits
// for it.
TEST_F(WorkerThreads, AStopWithAGraceLeavesABusyWorkerRunningAndJoinsTheRest)
{
    std::atomic<int> ended{0};
    std::latch others_done(te::worker_thread_count - 1);
    platform::event release;  // the busy worker's long file is done
    te::worker_threads::bodies bodies;
    for (auto& body : bodies) {
        body = [&] {
            ++ended;
            others_done.count_down();
        };
    }
    bodies[static_cast<std::size_t>(te::worker_thread::indexing)] = [&] {
        release.wait();  // never looks at the closing flag meanwhile
        ++ended;
    };
    te::worker_threads threads(context);
    threads.start(std::move(bodies));
    others_done.wait();  // so that a slow machine cannot make them look busy

    // The grace runs out for the busy one only.
    EXPECT_EQ(threads.stop(std::chrono::milliseconds(500)), 1u);
    EXPECT_TRUE(context.is_closing());
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(ended, static_cast<int>(te::worker_thread_count) - 1) << "every other thread was joined";

    release.set();
    threads.stop();
    EXPECT_EQ(threads.size(), 0u);
    EXPECT_EQ(ended, static_cast<int>(te::worker_thread_count));
    EXPECT_EQ(threads.stop(std::chrono::milliseconds(50)), 0u) << "nothing left to stop";
}

TEST_F(WorkerThreads, AStopWithAGraceJoinsEveryThreadThatEndsInTime)
{
    te::worker_threads::bodies bodies;
    for (auto& body : bodies)
        body = [&] { context.events.exit.wait(); };
    bodies[0] = [] {};  // ends at once, before the stop
    bodies[1] = {};     // no body: a thread that ends at once
    te::worker_threads threads(context);
    threads.start(std::move(bodies));
    // Long enough for any machine; the threads end at the exit event at once.
    EXPECT_EQ(threads.stop(std::chrono::seconds(30)), 0u);
    EXPECT_EQ(threads.size(), 0u);
}

TEST_F(WorkerThreads, FlagsAreStoredAndReadThroughTheDatabaseThread)
{
    test_support::temp_folder data;
    te::item_index_state index{context};
    te::database db(index, context);
    platform::task_queue database_queue{context.closing_token()};
    platform::task_queue ui_queue;
    platform::task_queue async_queue;
    std::vector<std::thread> threads;
    threads.emplace_back(te::start_database, std::ref(context), std::ref(db), std::ref(database_queue),
                         te::folder_path(data.path()), nullptr, nullptr);
    context.events.database_ready.wait();

    te::database_tasks tasks(db, database_queue, ui_queue, async_queue);
    tasks.set_item_flag("/photos/a.jpg", 3);
    std::atomic<int> flag = -1;
    std::atomic<int> unknown = -1;
    std::thread::id delivered_on;
    tasks.load_item_flag("/photos/a.jpg", [&](std::int32_t f) {
        flag = f;
        delivered_on = std::this_thread::get_id();
    });
    tasks.load_item_flag("/photos/none.jpg", [&](std::int32_t f) { unknown = f; });
    te::item_flag_map all;
    tasks.load_item_flags([&](te::item_flag_map flags) { all = std::move(flags); });

    while (flag < 0 || unknown < 0) {  // single flags arrive only through the user-interface queue
        ui_queue.wake_event().wait();
        ui_queue.run();
    }
    // The whole map arrives on the async queue, so that the query it starts
    // does not wait for the user-interface thread.
    std::thread::id map_delivered_on;
    tasks.load_item_flags([&](te::item_flag_map) { map_delivered_on = std::this_thread::get_id(); });
    std::thread async_worker([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((all.empty() || map_delivered_on == std::thread::id()) && std::chrono::steady_clock::now() < limit) {
            if (async_queue.wake_event().try_wait())
                async_queue.run();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::thread::id async_id = async_worker.get_id();
    async_worker.join();
    EXPECT_EQ(map_delivered_on, async_id);
    EXPECT_EQ(flag, 3);
    EXPECT_EQ(unknown, 0) << "a path without a flag reads 0";
    EXPECT_EQ(delivered_on, std::this_thread::get_id());
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all["/photos/a.jpg"], 3);
    // Every load of the shown items reads the flags after the open, so the
    // open asks for no second load of them.
    EXPECT_FALSE(context.events.refresh.try_wait());
    close_and_join(threads);
    EXPECT_FALSE(db.is_open());
}

// A cache the system refuses (injected below SQLite and in the write
// interface: the tests may run as root) is told with its file and the
// system's reason, and the thread still serves its queue.
TEST_F(WorkerThreads, ACacheThatCannotBeOpenedIsToldWithTheSystemsReason)
{
    test_support::temp_folder data;
    te::item_index_state index{context};
    platform::faulty_write_fs refusing(platform::write_fault::access_denied);
    test_support::faulty_sqlite_vfs faulty_sqlite;
    te::database db(index, context, refusing, faulty_sqlite.name());
    platform::task_queue database_queue{context.closing_token()};
    std::string told;
    std::vector<std::thread> threads;
    faulty_sqlite.arm(platform::write_fault::access_denied);
    threads.emplace_back([&] {
        te::start_database(context, db, database_queue, te::folder_path(data.path()),
                           [&](const std::string& text) { told = text; });
    });
    context.events.database_ready.wait();
    faulty_sqlite.arm(platform::write_fault::none);
    std::atomic<bool> served = false;
    database_queue.enqueue([&] { served = true; });
    while (!served)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(told, "Thumbnail database cannot be opened. " + data.path()
                        + "/tessavorin_metadata_cache.db: Permission denied");
    close_and_join(threads);
}

TEST_F(WorkerThreads, OfThreePreviewsAskedWhileBusyOnlyTheNewestRunsOnce)
{
    platform::task_queue queue;
    te::latest_preview previews(queue);
    std::vector<std::string> runs;
    std::vector<const void*> used_slots;
    const auto request = [&](std::string name, std::function<void()> then = {}) {
        return [&, name, then](te::latest_preview::decoder_slot& slot) {
            runs.push_back(name);
            used_slots.push_back(&slot);
            if (then)
                then();
        };
    };
    // The first request keeps the preview thread busy while three more come.
    previews.post(request("first", [&] {
        previews.post(request("second"));
        previews.post(request("third"));
        previews.post(request("fourth"));
    }));
    queue.run();
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "fourth"}));
    ASSERT_EQ(used_slots.size(), 2u);
    EXPECT_EQ(used_slots[0], used_slots[1]) << "every request gets the same decoder slot";
}

class counting_work final : public te::indexing_work_i {
public:
    void index_folders(int pass) override { walked = pass; }
    void scan_pending(int pass) override { scanned = pass; }
    std::atomic<int> walked = 0;
    std::atomic<int> scanned = 0;
};

TEST_F(WorkerThreads, AnotherHolderOfTheIndexingLockMakesThePassSkipItsScan)
{
    test_support::temp_folder folder;
    const std::string lock_path = folder / "indexing.lock";
    te::indexing_lock other_copy(lock_path);  // its own open file: excluded like another process
    ASSERT_TRUE(other_copy.try_lock_for(0));

    counting_work work;
    te::indexing_lock lock(lock_path);
    std::vector<std::thread> threads;
    threads.emplace_back(te::start_indexing, std::ref(context), std::ref(work), std::ref(lock), 50);
    context.events.database_ready.set();
    context.events.first_items.set();

    context.events.refresh.wait();  // the first pass runs without a request
    EXPECT_EQ(work.walked, 1) << "the folder walk runs all the same";
    EXPECT_EQ(work.scanned, 0);

    other_copy.unlock();
    context.events.indexing_request.set();
    context.events.refresh.wait();
    EXPECT_EQ(work.walked, 2);
    EXPECT_EQ(work.scanned, 2);
    close_and_join(threads);
    EXPECT_EQ(context.jobs.indexing_count, 0);
    EXPECT_TRUE(other_copy.try_lock_for(0)) << "the pass let go of the lock";
}

// The first pass waits for the window's first items as well as for the
// database, so that its walk and the refresh after it leave the start-up
// alone; once the items came it runs without a request.
TEST_F(WorkerThreads, TheFirstPassWaitsForTheWindowsFirstItems)
{
    test_support::temp_folder folder;
    counting_work work;
    te::indexing_lock lock(folder / "indexing.lock");
    std::vector<std::thread> threads;
    threads.emplace_back(te::start_indexing, std::ref(context), std::ref(work), std::ref(lock), 50);
    context.events.database_ready.set();

    // The pass would end within this time, refreshing; with the items not
    // yet shown none may begin.
    platform::event* const refreshed[] = {&context.events.refresh};
    EXPECT_EQ(platform::wait_any(refreshed, 300), -1);
    EXPECT_EQ(work.walked, 0);

    context.events.first_items.set();
    context.events.refresh.wait();
    EXPECT_EQ(work.walked, 1);
    close_and_join(threads);
}

TEST_F(WorkerThreads, ClosingLetsTheRunningTaskEndAndDropsQueuedOnes)
{
    platform::task_queue queue{context.closing_token()};
    std::vector<std::thread> threads;
    threads.emplace_back(te::start_worker, std::ref(context), std::ref(queue), "async_1");
    context.events.database_ready.set();

    platform::event running;
    platform::event release;
    std::atomic<bool> first_done = false;
    std::atomic<bool> queued_ran = false;
    queue.enqueue([&] {
        running.set();
        release.wait();
        first_done = true;
    });
    running.wait();
    queue.enqueue([&] { queued_ran = true; });
    context.begin_closing();
    context.events.exit.set();
    release.set();
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(first_done);
    EXPECT_FALSE(queued_ran);
}

}  // namespace
