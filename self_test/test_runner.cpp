/*
 * Times a test body and turns its exceptions into an outcome, and drives runs that carry those
 * outcomes between threads. A run goes to one async worker, which posts a start task and an
 * outcome task per test to the user-interface thread, then a closing task that frees the runner
 * for the next run. The list, the callback and the running flag sit in a block the posted tasks
 * co-own, so they can finish after the runner is gone.
 */
#include "self_test/test_runner.h"

#include "catalogue/async_strategy.h"
#include "foundation/arithmetic.h"
#include "foundation/text.h"
#include "self_test/fixtures.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace te {

struct test_runner::shared {
    std::vector<std::shared_ptr<test_case>> tests;
    change_fn changed;
    bool running = false;

    void tell(bool finished) const
    {
        if (changed)
            changed(finished);
    }
};

body_run run_test_body(const std::function<void()>& body)
{
    body_run outcome;
    const auto start = std::chrono::steady_clock::now();
    try {
        body();
        outcome.state = test_success;
    } catch (const samples_missing& missing) {
        // Handlers are tried from the top, so a skip is caught ahead of the general std::exception
        // handler to stay apart from a failure.
        outcome.state = test_skipped;
        outcome.message = missing.what();
    } catch (const std::exception& error) {
        outcome.state = test_failed;
        outcome.message = error.what();
    } catch (...) {
        outcome.state = test_failed;
        outcome.message = "unknown exception";
    }
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    outcome.elapsed_ms = te::round(taken.count());
    return outcome;
}

void test_case::apply(const body_run& outcome)
{
    state = outcome.state;
    message = outcome.message;
    elapsed_ms = outcome.elapsed_ms;
}

bool test_order(const std::shared_ptr<test_case>& a, const std::shared_ptr<test_case>& b)
{
    const bool a_failed = a->state == test_failed;
    const bool b_failed = b->state == test_failed;
    if (a_failed != b_failed)
        return a_failed;
    // Equal names give false both ways, as std::sort requires, and may change places among
    // themselves, since that sort is not stable.
    return str::icmp(a->name.c_str(), b->name.c_str()) < 0;
}

test_runner::test_runner(async_strategy& async, change_fn changed)
    : m_async(async), m_shared(std::make_shared<shared>())
{
    m_shared->changed = std::move(changed);
}

test_runner::~test_runner()
{
    // Tasks already posted may still call tell, which skips an empty callback and so does not
    // reach an owner that is going away.
    m_shared->changed = nullptr;
}

void test_runner::add_test(std::string name, std::function<void()> body)
{
    m_shared->tests.push_back(std::make_shared<test_case>(std::move(name), std::move(body)));
}

const std::vector<std::shared_ptr<test_case>>& test_runner::tests() const
{
    return m_shared->tests;
}

bool test_runner::running() const
{
    return m_shared->running;
}

bool test_runner::run_all()
{
    return start(m_shared->tests);
}

bool test_runner::run_one(const std::shared_ptr<test_case>& test)
{
    if (!test)
        return false;
    return start({test});
}

bool test_runner::start(std::vector<std::shared_ptr<test_case>> tests)
{
    if (m_shared->running)
        return false;
    // Set before posting: a strategy that runs tasks at once, like null_async_strategy, finishes
    // the whole run inside queue_async, and the closing task's false must come last.
    m_shared->running = true;
    // The worker runs the tests one after another; each start and outcome
    // goes to the user-interface thread, then the scratch files' deletion.
    m_async.queue_async([&async = m_async, state = m_shared, tests = std::move(tests)] {
        for (const std::shared_ptr<test_case>& test : tests) {
            async.queue_ui([state, test] {
                // The message and time of an earlier run stay until apply replaces them.
                test->state = test_running;
                state->tell(false);
            });
            const body_run outcome = run_test_body(test->function);
            async.queue_ui([state, test, outcome] {
                test->apply(outcome);
                std::sort(state->tests.begin(), state->tests.end(), test_order);
                state->tell(true);
            });
        }
        async.queue_ui([state] {
            delete_scratch_files();
            state->running = false;
        });
    });
    return true;
}


}  // namespace te
