// Tests of events: automatic and latched signalling and waits on several.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Long enough never to expire in a passing run; it only turns a hang into a
// failure.
constexpr int fail_safe_ms = 20'000;

// Two sets before a wait leave a single signal: the first try_wait takes it and the second finds
// nothing. A reset drops a signal that nobody has taken.
TEST(Event, AutomaticIsTakenOnceAndSetsDoNotCount)
{
    platform::event e;
    EXPECT_FALSE(e.try_wait());
    e.set();
    e.set();
    EXPECT_TRUE(e.try_wait());
    EXPECT_FALSE(e.try_wait());
    e.set();
    e.reset();
    EXPECT_FALSE(e.try_wait());
}

TEST(Event, LatchedStaysSetUntilReset)
{
    platform::event e(platform::reset_mode::manual);
    e.set();
    EXPECT_TRUE(e.try_wait());
    EXPECT_TRUE(e.try_wait());
    // Returns at once, because neither try_wait above used up the latched signal.
    e.wait();
    e.reset();
    EXPECT_FALSE(e.try_wait());
}

TEST(Event, WaitAnyTakesTheLowestSetEventOnly)
{
    platform::event a, b;
    platform::event latched(platform::reset_mode::manual);
    const std::array<platform::event*, 3> events{&a, &b, &latched};
    // A timeout of 0 only polls, and -1 means that none was set.
    EXPECT_EQ(platform::wait_any(events, 0), -1);
    // b is set first, yet index 0 comes back: the place in the array decides, not the order of the
    // sets. The next call returns 1, which shows that the first one left b's signal alone.
    b.set();
    a.set();
    EXPECT_EQ(platform::wait_any(events, 0), 0);
    EXPECT_EQ(platform::wait_any(events, 0), 1);
    EXPECT_EQ(platform::wait_any(events, 0), -1);
    latched.set();
    EXPECT_EQ(platform::wait_any(events, 0), 2);
    EXPECT_EQ(platform::wait_any(events, 0), 2);
    EXPECT_EQ(platform::wait_any(std::span<platform::event* const>(), 0), -1);
}

TEST(Event, LatchedEventWakesEveryWaiter)
{
    platform::event go(platform::reset_mode::manual);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 8; ++i) {
        // A waiter may arrive before or after the set, and the latch serves both. One that times
        // out gets no 0 and is missing from the count.
        waiters.emplace_back([&] {
            platform::event* const events[] = {&go};
            if (platform::wait_any(events, fail_safe_ms) == 0)
                ++woken;
        });
    }
    go.set();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(woken, 8);
}

TEST(Event, AutomaticEventWakesOneWaiterPerSignal)
{
    platform::event work;
    platform::event stop(platform::reset_mode::manual);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            // work stands before stop, so a pending signal is taken before the loop can end.
            platform::event* const events[] = {&work, &stop};
            while (platform::wait_any(events, fail_safe_ms) == 0)
                ++taken;
        });
    }
    // Each signal is taken by exactly one waiter before the next is sent.
    for (int i = 1; i <= 20; ++i) {
        work.set();
        // Without this wait, two sets could merge into one signal and the total would fall short
        // of 20.
        while (taken < i)
            std::this_thread::yield();
    }
    // stop is latched, so one set ends all four loops.
    stop.set();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(taken, 20);
}

}  // namespace
