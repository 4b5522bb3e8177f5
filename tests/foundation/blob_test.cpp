// Tests of the shared, aligned byte buffer.
#include "foundation/blob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// True when the address is a multiple of 16.
bool is_aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

std::string bytes(const te::blob& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(Blob, ResizeAllocatesAlignedAndKeepsPrefix)
{
    te::blob b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    b.resize(100);
    EXPECT_EQ(b.size(), 100u);
    ASSERT_NE(b.data(), nullptr);
    EXPECT_TRUE(is_aligned(b.data()));

    // Filled again because the first resize(4) cuts the content; after growing to 20, only the ten
    // old bytes have a known value to compare.
    b.assign("0123456789", 10);
    b.resize(4);
    EXPECT_EQ(bytes(b), "0123");
    b.assign("0123456789", 10);
    b.resize(20);
    EXPECT_EQ(b.size(), 20u);
    EXPECT_EQ(std::memcmp(b.data(), "0123456789", 10), 0);
    EXPECT_TRUE(is_aligned(b.data()));
    b.resize(0);
    EXPECT_EQ(b.size(), 0u);
}

TEST(Blob, CopiesShareUntilResized)
{
    te::blob a;
    a.assign("abcdef", 6);
    te::blob b = a;
    EXPECT_EQ(b.data(), a.data());
    // Writing through data() does not separate the copies, so `b` sees the X; it is the resize
    // below that gives `a` a block of its own.
    a.data()[0] = 'X';
    EXPECT_EQ(bytes(b), "Xbcdef");

    a.resize(8);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(bytes(b), "Xbcdef");
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(std::memcmp(a.data(), "Xbcdef", 6), 0);

    te::blob c;
    c = b;
    // `c` shares the block with `b` and has to keep it when `b` lets go.
    b.clear();
    EXPECT_EQ(bytes(c), "Xbcdef");
}

TEST(Blob, MoveLeavesSourceEmpty)
{
    te::blob a;
    a.assign("abc", 3);
    // The address is kept to show that both moves hand over the same block instead of copying the
    // bytes.
    const std::uint8_t* block = a.data();
    te::blob b = std::move(a);
    EXPECT_EQ(b.data(), block);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(a.data(), nullptr);  // NOLINT: a moved-from blob is empty
    EXPECT_EQ(a.size(), 0u);
    te::blob c;
    c = std::move(b);
    EXPECT_EQ(c.data(), block);
    EXPECT_EQ(b.size(), 0u);
}

TEST(Blob, AssignZeroClears)
{
    te::blob b;
    b.assign("abc", 3);
    // The length decides, not the pointer: zero bytes drop the old content and leave data() null.
    b.assign("ignored", 0);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), nullptr);
}

TEST(Blob, CopiesOnManyThreads)
{
    te::blob shared;
    shared.assign("shared", 6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Captured by value, so each thread holds its own blob on the one block while it makes and
        // drops 1000 more copies; the content has to outlive all of them.
        threads.emplace_back([shared] {
            for (int i = 0; i < 1000; ++i) {
                te::blob copy = shared;
                EXPECT_EQ(copy.size(), 6u);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(bytes(shared), "shared");
}

}  // namespace
