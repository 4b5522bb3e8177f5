// A run over items on a real worker thread: the work completes its run and
// only then returns what it found, so the command must not read that until
// the work has returned. The work here holds its return until the pop-up
// has closed, which is when a command that does not wait would read.
#include "browsing/browsing_fixture.h"
#include "commands/item_results.h"
#include "commands/results_popup.h"
#include "file_commands_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Worker tasks on threads of their own; user-interface tasks wait in a
// queue that the modal loop below runs.
class threaded_async final : public te::async_strategy {
public:
    ~threaded_async() override
    {
        for (std::thread& worker : m_workers)
            worker.join();
    }
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void load_item_flags(std::function<void(te::item_flag_map)>) override {}
    void queue_async(std::function<void()> task) override { m_workers.emplace_back(std::move(task)); }
    void queue_ui(std::function<void()> task) override
    {
        const std::lock_guard hold(m_lock);
        m_ui.push_back(std::move(task));
        m_posted.notify_all();
    }

    // Waits for one posted task, then runs every waiting one.
    void run_posted()
    {
        std::deque<std::function<void()>> tasks;
        {
            std::unique_lock hold(m_lock);
            m_posted.wait(hold, [this] { return !m_ui.empty(); });
            tasks.swap(m_ui);
        }
        for (auto& task : tasks)
            task();
    }

private:
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_ui;
};

TEST(RunOverItems, WhatTheWorkReturnsIsReadOnlyOnceItHasReturned)
{
    threaded_async async;
    browsing_test::browsing world;
    te::view_state state{world.context, world.options, world.shell, async, world.player, world.clock, world.queues, world.index, 1};
    std::mutex lock;
    std::condition_variable changed;
    bool popup_closed = false;
    file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
        while (!popup.host().is_closed())
            async.run_posted();
        const std::lock_guard hold(lock);
        popup_closed = true;
        changed.notify_all();
        return ui::result_open;
    });
    int found = 0;
    {
        const ui::modal_loop_scope installed(world.context, loop);
        ui::messge_popup popup(world.context);
        te::run_over_items(state, popup, 7, "Run", 1, [&](te::item_results& results) {
            results.start_item("a");
            results.record("a", te::item_outcome::processed);
            results.complete_with_message("");
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return popup_closed; });
            found = 42;
        });
        EXPECT_EQ(found, 42);
    }
}

}  // namespace
