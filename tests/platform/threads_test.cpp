// Tests of the thread helpers: names, priority, joining.
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The name a new thread has after set_thread_name(`name`).
std::string name_after(const char* name)
{
    std::string result;
    std::thread([&] {
        pthread_setname_np(pthread_self(), "before");
        platform::set_thread_name(name);
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        result = buffer;
    }).join();
    return result;
}

TEST(SetThreadName, NamesCutTo15BytesAtACharacterBoundary)
{
    struct row {
        const char* name;
        const char* expected;
    };
    const row rows[] = {
        {"cache", "cache"},
        {"media decode_video", "media decode_vi"},
        {"async_1", "async_1"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
        {"", "before"},
        {nullptr, "before"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name ? r.name : "null");
        EXPECT_EQ(name_after(r.name), r.expected);
    }
}

TEST(SetThreadName, TheFirstThreadKeepsTheProcessName)
{
    // ps and top show the first thread's name as the program's.
    ASSERT_EQ(gettid(), getpid()) << "runs on the process's first thread";
    char before[32] = {};
    pthread_getname_np(pthread_self(), before, sizeof before);
    platform::set_thread_name("main");
    char after[32] = {};
    pthread_getname_np(pthread_self(), after, sizeof after);
    pthread_setname_np(pthread_self(), before);
    EXPECT_STREQ(after, before);
}

TEST(SetLowestPriority, MakesTheThreadNiceTenAndNoLessNice)
{
    // The process may already run niced (a CI runner under `nice`); only
    // the calling thread may change, whatever it started at.
    const int nice_before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int nice_after = 0;
    std::thread([&] {
        platform::set_lowest_priority();
        nice_after = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    }).join();
    EXPECT_GE(nice_after, 10);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), nice_before)
        << "only the calling thread changes";

    int nicer_after = 0;
    std::thread([&] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 15);
        platform::set_lowest_priority();
        nicer_after = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    }).join();
    EXPECT_EQ(nicer_after, 15);
}

// Background indexing reads from the disk only when nothing else does, but
// keeps the workers' share of the processor (nice 10, not 19): a closed
// program ends only once each of its threads has run to its end, and a
// reader at nice 19 on a busy machine held that end for seconds.
TEST(SetIdlePriority, KeepsTheWorkersNiceWithTheIdleDiskClass)
{
    const int nice_before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int nice_after = 0;
    long io_priority = -1;
    std::thread([&] {
        platform::set_idle_priority();
        nice_after = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        io_priority = syscall(SYS_ioprio_get, /*IOPRIO_WHO_PROCESS=*/1, static_cast<int>(gettid()));
    }).join();
    EXPECT_EQ(nice_after, std::max(nice_before, 10));
    EXPECT_EQ(io_priority >> 13, 3) << "the idle class";
}

TEST(JoinAll, JoinsEveryThreadAndEmptiesTheList)
{
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { ++finished; });
    platform::join_all(threads);
    EXPECT_TRUE(threads.empty());
    EXPECT_EQ(finished, 3);
    platform::join_all(threads);
}

}  // namespace
