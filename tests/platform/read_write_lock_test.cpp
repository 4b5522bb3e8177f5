// Tests of the reader/writer lock: shared and exclusive holds and the
// preference for writers.
#include "platform/read_write_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(ReadWriteLock, ReadersShareAndWritersExclude)
{
    platform::read_write_lock lock;
    {
        platform::thread_read_lock a(lock);
        EXPECT_TRUE(lock.try_lock_shared());
        lock.unlock_shared();
        EXPECT_FALSE(lock.try_lock());
    }
    {
        platform::thread_write_lock w(lock);
        EXPECT_FALSE(lock.try_lock_shared());
    }
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(ReadWriteLock, AWaitingWriterHoldsBackNewReaders)
{
    platform::read_write_lock lock;
    std::atomic<bool> written{false};
    auto reader = std::make_unique<platform::thread_read_lock>(lock);
    std::thread writer([&] {
        platform::thread_write_lock w(lock);
        written = true;
    });
    // Readers keep getting in until the writer queues; from then on they
    // must not, although a reader still holds the lock. The deadline only
    // turns a reader-preferring lock's endless loop into a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool reader_held_back = false;
    while (!reader_held_back && std::chrono::steady_clock::now() < deadline) {
        if (lock.try_lock_shared()) {
            lock.unlock_shared();
            std::this_thread::yield();
        } else {
            reader_held_back = true;
        }
    }
    EXPECT_TRUE(reader_held_back);
    EXPECT_FALSE(written);
    reader.reset();
    writer.join();
    EXPECT_TRUE(written);
}

TEST(ReadWriteLock, WritersUnderReaderLoadSeeNoTornState)
{
    platform::read_write_lock lock;
    long long a = 0, b = 0;  // always equal outside a write hold
    std::atomic<bool> torn{false};
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                platform::thread_read_lock hold(lock);
                if (a != b)
                    torn = true;
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                platform::thread_write_lock hold(lock);
                ++a;
                ++b;
            }
        });
    }
    for (auto& t : writers)
        t.join();
    done = true;
    for (auto& t : readers)
        t.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(a, 4000);
}

}  // namespace
