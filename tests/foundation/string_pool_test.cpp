// Tests of the string pool: one pointer per text, arenas, trimming, threads.
#include "foundation/string_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

str::string_pool& pool() { return str::string_pool::instance(); }

TEST(InternedText, EmptyIsOneConstant)
{
    const std::uint32_t arenas = str::string_pool::arena_bytes();
    const char* empty = str::cached().c_str();
    const char blank[] = "";
    EXPECT_EQ(pool().intern(str::text_range()).c_str(), empty);
    EXPECT_EQ(pool().intern(str::text_range(blank)).c_str(), empty);
    EXPECT_EQ(pool().intern_static("").c_str(), empty);
    EXPECT_EQ(pool().intern_static(nullptr).c_str(), empty);
    EXPECT_EQ(str::cache_trimmed(" \t ").c_str(), empty);
    EXPECT_EQ(str::cache_trimmed("abc", 0).c_str(), empty);
    EXPECT_EQ(str::cache_utf16(nullptr).c_str(), empty);
    EXPECT_TRUE(str::cached().empty());
    EXPECT_EQ(str::string_pool::arena_bytes(), arenas);
}

TEST(InternedText, EqualBytesGiveOnePointer)
{
    const std::string first = "Photo";
    const std::string second = "Photo";
    const str::cached a = pool().intern(first);
    EXPECT_NE(a.c_str(), first.c_str());
    EXPECT_STREQ(a, "Photo");
    EXPECT_EQ(pool().intern(second), a);
    EXPECT_NE(pool().intern(std::string("photo")), a);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.c_str()) % 4, 0u);
}

TEST(InternedText, StaticTextIsKeptWithoutCopy)
{
    static const char literal[] = "InternedText.StaticTextIsKeptWithoutCopy";
    EXPECT_EQ(pool().intern_static(literal).c_str(), literal);
    const std::string copy = literal;
    EXPECT_EQ(pool().intern(copy).c_str(), literal);
    EXPECT_EQ(pool().intern_static(copy.c_str()).c_str(), literal);
}

// Prefixes, high bytes and texts of one stem test how stored texts are told
// apart: a text taken for another, or missed, would give a second copy.
TEST(InternedText, BucketOrderFindsEveryText)
{
    std::vector<std::string> texts;
    for (const char* stem : {"a", "ab", "abc", "a\xC3", "a\x7F", "\xFF", "\x80z"}) {
        for (int i = 0; i < 200; ++i)
            texts.push_back(std::string("bucket-order ") + stem + std::to_string(i));
        texts.push_back(std::string("bucket-order ") + stem);
    }
    std::vector<const char*> first;
    for (const auto& t : texts)
        first.push_back(pool().intern(t).c_str());
    std::sort(texts.begin(), texts.end());  // another order the second time
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        const str::cached again = pool().intern(t);
        EXPECT_EQ(again.c_str(), pool().intern(std::string(t)).c_str());
        EXPECT_EQ(std::string(again), t);
    }
    std::sort(first.begin(), first.end());
    EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end());
}

TEST(InternedText, ArenaLimits)
{
    const std::string largest(1048575, 'L');
    const std::uint32_t before = str::string_pool::arena_bytes();
    const str::cached big = pool().intern(largest);
    EXPECT_EQ(str::string_pool::arena_bytes(), before + 1048576u);
    EXPECT_EQ(std::string(big), largest);

    // The big text filled its arena: the next new text opens another.
    const str::cached small = pool().intern(std::string("InternedText.ArenaLimits small"));
    EXPECT_EQ(str::string_pool::arena_bytes(), before + 2 * 1048576u);

    // A text that does not fit the rest of the arena opens a new one, and the
    // short texts after it go to the new arena too.
    const str::cached large = pool().intern(std::string(1048550, 'M'));
    EXPECT_EQ(str::string_pool::arena_bytes(), before + 3 * 1048576u);
    const str::cached tail = pool().intern(std::string("ArenaLimits tail"));
    EXPECT_EQ(str::string_pool::arena_bytes(), before + 3 * 1048576u);
    EXPECT_EQ(tail.c_str(), large.c_str() + 1048552);

    EXPECT_THROW(pool().intern(std::string(1048576, 'T')), std::bad_alloc);
    EXPECT_EQ(str::string_pool::arena_bytes(), before + 3 * 1048576u);
    EXPECT_EQ(pool().intern(largest), big);
    EXPECT_EQ(pool().intern(std::string("InternedText.ArenaLimits small")), small);
}

TEST(InternedText, CacheTrimmed)
{
    const struct {
        const char* name;
        const char* text;
        std::ptrdiff_t length;
        const char* interned;
    } cases[] = {
        {"BlanksAround", "  tag ", -1, "tag"},
        {"LengthLimits", "tag  more", 5, "tag"},
        {"HighByteKept", "\xC2\xA0tag", -1, "\xC2\xA0tag"},
        {"Null", nullptr, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const str::cached got = str::cache_trimmed(c.text, c.length);
        EXPECT_STREQ(got, c.interned);
        EXPECT_EQ(got, pool().intern(str::text_range(c.interned)));
    }
}

TEST(InternedText, FromUtf16)
{
    EXPECT_EQ(str::cache_utf16(u"caf\u00E9"), pool().intern(std::string("caf\xC3\xA9")));
    EXPECT_EQ(str::cache_utf16_trimmed(u"  caf\u00E9 x", 7), pool().intern(std::string("caf\xC3\xA9")));
    EXPECT_TRUE(str::cache_utf16_trimmed(u"   ").empty());
}

// A pool of its own keeps its own copies, finds every one of many texts
// again after its tables have grown, and returns its arenas when it goes.
TEST(InternedText, OwnPoolGrowsAndFreesItsArenas)
{
    const str::cached shared = pool().intern(std::string("/own/pool/IMG_7.JPG"));
    const std::uint32_t before = str::string_pool::arena_bytes();
    {
        str::string_pool own;
        std::vector<const char*> first;
        for (int i = 0; i < 50000; ++i)
            first.push_back(own.intern(std::string("/own/pool/IMG_") + std::to_string(i) + ".JPG").c_str());
        EXPECT_GT(str::string_pool::arena_bytes(), before);
        for (int i = 0; i < 50000; ++i)
            ASSERT_EQ(own.intern(std::string("/own/pool/IMG_") + std::to_string(i) + ".JPG").c_str(), first[i]);
        EXPECT_NE(shared.c_str(), first[7]);
        EXPECT_STREQ(shared, first[7]);
        EXPECT_EQ(own.intern(str::text_range()).c_str(), str::cached().c_str());
    }
    EXPECT_EQ(str::string_pool::arena_bytes(), before);
}

// Eight threads intern the same new texts in different orders, starting
// together: every thread must get the same pointer for each text.
TEST(InternedText, EightThreadsGetIdenticalPointers)
{
    constexpr int thread_count = 8;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back("InternedText.EightThreads " + std::to_string(i));

    std::vector<std::vector<const char*>> got(thread_count, std::vector<const char*>(texts.size()));
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::size_t> order(texts.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(t)));
            start.arrive_and_wait();
            for (std::size_t i : order)
                got[t][i] = pool().intern(texts[i]).c_str();
        });
    }
    for (auto& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(std::string(got[0][i]), texts[i]);
        for (int t = 1; t < thread_count; ++t)
            ASSERT_EQ(got[t][i], got[0][i]) << texts[i];
    }
}

}  // namespace
