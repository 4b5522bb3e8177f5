// self_test/test_runner.h: the registered self-tests and the runs over
// them, apart from any drawing. A test is a name and a body that fails by
// throwing; a run takes each test in turn on one async worker and hands
// its state, message and time to the user-interface thread as tasks.
//
// Rules:
//  - the list and every test's state, message, time and row position are
//    read and changed on the user-interface thread only; a body runs on the
//    worker and reports back through queue_ui;
//  - a run walks a copy of the list taken when it starts, so the sorting
//    after each finished test never makes it skip or repeat a test;
//  - one run at a time: a run asked for while one is going is ignored
//    (the tests share fixtures and scratch files);
//  - a body that throws (a self_test_failure, or any other exception)
//    fails with the exception's text (or "unknown exception"), so a run
//    always goes on to the next test; one that throws samples_missing
//    (self_test/fixtures.h) is skipped: it could not run here;
//  - after each run the scratch files are deleted.
// The posted tasks keep the runner's shared state alive; a runner that is
// destroyed while its run goes on stops hearing about it.
#pragma once

#include "foundation/no_copy.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace te {

class async_strategy;

// A test's state: 0 success, 1 failed, 2 running, 3 unknown (never run),
// 4 skipped (its samples are not installed).
enum test_state : int {
    test_success = 0,
    test_failed = 1,
    test_running = 2,
    test_unknown = 3,
    test_skipped = 4,
};

// What one run of a body gave.
struct body_run {
    int state = test_unknown;  // test_success, test_failed or test_skipped
    std::string message;       // why it failed or was skipped; empty on success
    int elapsed_ms = 0;        // te::round of the milliseconds taken
};

// Runs `body` on the calling thread and times it with a steady clock.
body_run run_test_body(const std::function<void()>& body);

class test_case : public no_copy {
public:
    test_case(std::string name, std::function<void()> body)
        : name(std::move(name)), function(std::move(body))
    {
    }

    const std::string name;    // as registered; several tests share one
    std::string message;       // the last run's failure text, else empty
    int state = test_unknown;  // a test_state
    int y = 0;                 // the row's top in content coordinates
    int elapsed_ms = 0;        // the last run's time; 0 before the first
    const std::function<void()> function;

    // Takes the outcome of a run.
    void apply(const body_run& outcome);
};

// Failed tests first, then by name ignoring case (str::icmp).
bool test_order(const std::shared_ptr<test_case>& a, const std::shared_ptr<test_case>& b);

class test_runner : public no_copy {
public:
    // Called on the user-interface thread when a test starts running
    // (`finished` false) and when it has finished (`finished` true, the
    // list sorted again by then); may be empty.
    using change_fn = std::function<void(bool finished)>;

    // A runner posting its runs through `async`, which outlives it.
    explicit test_runner(async_strategy& async, change_fn changed = {});
    // Stops telling about runs still going.
    ~test_runner() override;

    // Appends a test that has never run.
    void add_test(std::string name, std::function<void()> body);

    // The tests: registration order until the first test of a run has
    // finished, then test_order.
    const std::vector<std::shared_ptr<test_case>>& tests() const;

    // Starts a run of every test, or of `test` alone; false (nothing
    // started) while another run goes on.
    [[nodiscard]] bool run_all();
    [[nodiscard]] bool run_one(const std::shared_ptr<test_case>& test);
    // True from a run's start until its last task on the user-interface
    // thread.
    bool running() const;

private:
    struct shared;
    [[nodiscard]] bool start(std::vector<std::shared_ptr<test_case>> tests);

    async_strategy& m_async;
    std::shared_ptr<shared> m_shared;
};

}  // namespace te
