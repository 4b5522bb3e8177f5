/*
 * Checks that run_on_threads calls the work once per share number below the given count, runs
 * share 0 on the calling thread and has ended all shares when it returns or throws. If several
 * shares throw, the exception of the lowest number reaches the caller.
 */
#include "foundation/run_on_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RunOnThreads, EveryShareRunsOnceAndShareZeroOnTheCaller)
{
    for (std::size_t workers : {0u, 1u, 2u, 7u}) {
        std::vector<std::atomic<int>> runs(workers);
        std::thread::id zero_ran_on;
        te::run_on_threads(workers, [&](std::size_t k) {
            ++runs[k];
            // Share 0 alone writes this plain variable, and it is read after the call, so it needs
            // no lock.
            if (k == 0)
                zero_ran_on = std::this_thread::get_id();
        });
        for (std::size_t k = 0; k < workers; ++k)
            EXPECT_EQ(runs[k], 1) << workers << " workers, share " << k;
        if (workers > 0) {
            EXPECT_EQ(zero_ran_on, std::this_thread::get_id());
        }
    }
}

TEST(RunOnThreads, AFailureLetsTheOthersEndThenTheLowestIsRethrown)
{
    std::atomic<int> finished{0};
    try {
        te::run_on_threads(4, [&](std::size_t k) {
            if (k == 1 || k == 3)
                throw std::runtime_error("share " + std::to_string(k));
            ++finished;
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "share 1");
    }
    // Shares 0 and 2 count; 1 and 3 throw before the increment.
    EXPECT_EQ(finished, 2);
}

}  // namespace
