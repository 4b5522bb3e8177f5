// The self-test runner: states and times, the order after each finished
// test, one run at a time over a copy of the list, and the scratch files
// of a run.
#include "self_test/test_runner.h"

#include "catalogue/async_strategy.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps posted work until the test runs it: async tasks as a worker would,
// user-interface tasks as the user-interface thread would, in post order.
class runner_queues final : public te::async_strategy {
public:
    // Database and place tasks are dropped, so a test waiting for one of them would see nothing
    // happen.
    void queue_database(std::function<void(te::database&)>) override {}
    void queue_location(std::function<void(te::location_cache&)>) override {}
    void queue_ui(std::function<void()> task) override { ui.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { async.push_back(std::move(task)); }
    // Answers during the call with an empty map, so no flag load is left waiting in the queues.
    void load_item_flags(std::function<void(te::item_flag_map)> done) override { done({}); }

    // Runs the waiting worker tasks, then the user-interface tasks.
    void drain()
    {
        // One pass is not enough: a user-interface task may post worker tasks and the other way
        // round, so the loop goes on until both queues are empty together.
        while (!async.empty() || !ui.empty()) {
            run_all(async);
            run_all(ui);
        }
    }
    static void run_all(std::deque<std::function<void()>>& tasks)
    {
        while (!tasks.empty()) {
            // The task leaves the queue before it runs, so it can post more work to the same
            // queue. The loop checks for emptiness after each task and therefore runs that work
            // too.
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }

    std::deque<std::function<void()>> async;
    std::deque<std::function<void()>> ui;
};

std::vector<std::string> runner_names(const te::test_runner& runner)
{
    // Copies the names in the list's present order; a later sort does not change the result, so
    // the order before and after a run can be compared.
    std::vector<std::string> names;
    for (const auto& test : runner.tests())
        names.push_back(test->name);
    return names;
}

TEST(SelfTestRunner, OutcomesOfBodies)
{
    struct body_case {
        const char* what;
        std::function<void()> body;
        int state;
        const char* message;
    };
    // Each row is one way a body can end. An int has no text to report, so 42 becomes "unknown
    // exception", while missing samples count as skipped and not as failed.
    const body_case cases[] = {
        {"returns", [] {}, te::test_success, ""},
        {"fails", [] { throw te::self_test_failure("x"); }, te::test_failed, "x"},
        {"throws an exception", [] { throw std::runtime_error("broken sample"); }, te::test_failed, "broken sample"},
        {"throws anything else", [] { throw 42; }, te::test_failed, "unknown exception"},
        {"misses the samples", [] { throw te::samples_missing(); }, te::test_skipped,
         "the sample set is not installed"},
    };
    for (const body_case& c : cases) {
        const te::body_run outcome = te::run_test_body(c.body);
        EXPECT_EQ(outcome.state, c.state) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
        // Only the sign is checked, because the time differs from run to run and a quick body may
        // well take 0 ms.
        EXPECT_GE(outcome.elapsed_ms, 0) << c.what;
    }
}

TEST(SelfTestRunner, TestsAreUnknownUntilRunThenRunningThenDone)
{
    runner_queues queues;
    std::vector<bool> heard;
    // The queues are declared before the runner, so they outlive it; the runner works with them by
    // reference.
    te::test_runner runner(queues, [&](bool finished) { heard.push_back(finished); });
    runner.add_test("passes", [] {});
    const auto test = runner.tests().front();
    EXPECT_EQ(test->state, te::test_unknown);
    EXPECT_EQ(test->elapsed_ms, 0);

    // Starting only posts work: the runner already counts as running although no body has been
    // called yet.
    ASSERT_TRUE(runner.run_all());
    EXPECT_TRUE(runner.running());
    runner_queues::run_all(queues.async);
    EXPECT_EQ(test->state, te::test_unknown) << "outcomes reach the test only on the user-interface thread";
    ASSERT_GE(queues.ui.size(), 1u);
    // Runs exactly one user-interface task, the one that marks the test as running; a full drain
    // would go past this state.
    queues.ui.front()();
    queues.ui.pop_front();
    EXPECT_EQ(test->state, te::test_running);
    queues.drain();
    EXPECT_EQ(test->state, te::test_success);
    EXPECT_FALSE(runner.running());
    // One passing test is heard twice: false when it starts running, true when it has finished.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(SelfTestRunner, FailedFirstThenNamesIgnoringCase)
{
    runner_queues queues;
    te::test_runner runner(queues);
    runner.add_test("b passes", [] {});
    runner.add_test("Z fails", [] { throw te::self_test_failure("z"); });
    runner.add_test("A passes", [] {});
    runner.add_test("c fails", [] { throw te::self_test_failure("c"); });
    EXPECT_EQ(runner_names(runner), (std::vector<std::string>{"b passes", "Z fails", "A passes", "c fails"}))
        << "registration order before the first result";
    ASSERT_TRUE(runner.run_all());
    queues.drain();
    // Both failures come first, then the passes, each group by name without regard to case. By
    // character code "Z" (90) would stand before "c" (99), so the order "c fails", "Z fails" shows
    // that case is ignored.
    EXPECT_EQ(runner_names(runner), (std::vector<std::string>{"c fails", "Z fails", "A passes", "b passes"}));
}

TEST(SelfTestRunner, RunAllRunsEachTestOnceWhileTheListResorts)
{
    runner_queues queues;
    te::test_runner runner(queues);
    std::map<std::string, int> runs;
    // The names are registered backwards, so sorting moves the entries while the run goes on. A
    // walk over the live list could then meet one test twice and miss another, which the map of
    // counts would show.
    for (const char* name : {"e", "d", "c", "b", "a"})
        runner.add_test(name, [&runs, name] { ++runs[name]; });
    ASSERT_TRUE(runner.run_all());
    // The user-interface thread sorts after every finished test, while the
    // worker is still walking the list.
    while (!queues.async.empty() || !queues.ui.empty()) {
        // Unlike drain(), this serves the user-interface queue first in each round.
        runner_queues::run_all(queues.ui);
        runner_queues::run_all(queues.async);
    }
    EXPECT_EQ(runs, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}));
}

TEST(SelfTestRunner, ARunAskedForDuringARunIsIgnored)
{
    runner_queues queues;
    te::test_runner runner(queues);
    int runs = 0;
    runner.add_test("counts", [&] { ++runs; });
    ASSERT_TRUE(runner.run_all());
    // Both requests are refused while the first run is still waiting in the queue, before any body
    // has started.
    EXPECT_FALSE(runner.run_all());
    EXPECT_FALSE(runner.run_one(runner.tests().front()));
    queues.drain();
    // A count of 1 shows that the refused requests were dropped and not kept for later.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(runner.run_one(runner.tests().front()));
    queues.drain();
    EXPECT_EQ(runs, 2);
    // A null test is refused even when no run is going on.
    EXPECT_FALSE(runner.run_one(nullptr));
}

TEST(SelfTestRunner, ScratchFilesAreGoneAfterARun)
{
    runner_queues queues;
    te::test_runner runner(queues);
    std::string made;
    runner.add_test("writes", [&] { made = te::make_scratch_file(".txt").str(); });
    // This body throws after making its file, so the clean-up must also cover files of tests that
    // failed.
    runner.add_test("fails after writing", [] {
        (void)te::make_scratch_file(".txt");
        throw te::self_test_failure("failed");
    });
    ASSERT_TRUE(runner.run_all());
    // Only the worker's part runs here. Both files still exist afterwards, because they are
    // deleted by user-interface work that the later drain carries out.
    runner_queues::run_all(queues.async);
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_EQ(te::scratch_files().size(), 2u);
    queues.drain();
    EXPECT_FALSE(std::filesystem::exists(made));
    EXPECT_TRUE(te::scratch_files().empty());
}

TEST(SelfTestRunner, ADestroyedRunnerHearsNothingOfItsRun)
{
    runner_queues queues;
    int heard = 0;
    {
        // The inner scope destroys the runner while its work still waits in `queues`. `heard` and
        // `queues` live outside, so the tasks can run after the runner is gone.
        te::test_runner runner(queues, [&](bool) { ++heard; });
        runner.add_test("passes", [] {});
        ASSERT_TRUE(runner.run_all());
    }
    // The left-over tasks run now and must neither use the destroyed runner nor call its listener.
    queues.drain();
    EXPECT_EQ(heard, 0);
}

}  // namespace
