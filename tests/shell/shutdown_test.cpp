// Tests of the shutdown order: the closing flag and the exit event come
// before any join, so every waiting thread wakes and is joined.
#include "shell/shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(StopThreads, SignalsExitBeforeJoiningAndJoinsEveryThread)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    constexpr int count = 6;
    std::atomic<int> saw_closing{0};
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            context.events.exit.wait();  // latched: every thread wakes
            if (context.is_closing())
                ++saw_closing;
            ++ended;
        });
    }
    te::stop_threads(context, threads);
    EXPECT_TRUE(threads.empty());
    EXPECT_EQ(ended, count) << "every thread ran to its end before stop_threads returned";
    EXPECT_EQ(saw_closing, count) << "the closing flag was set before the exit event";

    te::stop_threads(context, threads);  // again: nothing to do
    EXPECT_TRUE(context.events.exit.try_wait());
}

}  // namespace
