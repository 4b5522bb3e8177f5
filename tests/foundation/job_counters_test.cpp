// Tests of the job-counter guard.
#include "foundation/job_counters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Two guards on one counter take it from 5 to 7, and each gives back its own step when its scope
// ends, even if an exception unwinds it.
TEST(ScopeLockedInc, RaisesWhileAliveAndLowersOnThrow)
{
    std::atomic<std::int32_t> counter{5};
    {
        te::scope_locked_inc outer(counter);
        te::scope_locked_inc inner(counter);
        EXPECT_EQ(counter.load(), 7);
    }
    EXPECT_EQ(counter.load(), 5);

    EXPECT_THROW(
        {
            te::scope_locked_inc guard(counter);
            throw std::runtime_error("job failed");
        },
        std::runtime_error);
    EXPECT_EQ(counter.load(), 5);
}

}  // namespace
