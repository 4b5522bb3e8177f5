// foundation/string_pool.cpp: the process-wide pool of interned texts.
#include "foundation/string_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

namespace str {

namespace {

constexpr std::size_t arena_size = 1u << 20;
constexpr std::size_t bucket_count = 16;

const char empty_text[] = "";

std::atomic<std::uint32_t> g_arena_bytes{0};

// 32-bit FNV-1a over the raw bytes.
std::uint32_t byte_hash(text_range text)
{
    std::uint32_t hash = ihash::offset_basis;
    for (const char* p = text.begin; p != text.end; ++p)
        hash = (hash ^ static_cast<unsigned char>(*p)) * ihash::multiplier;
    return hash;
}

// Bucket order: signed bytes; of two texts where one is a prefix of the
// other, the longer sorts first.
bool bucket_less(text_range a, text_range b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<signed char>(a.begin[i]);
        const auto cb = static_cast<signed char>(b.begin[i]);
        if (ca != cb)
            return ca < cb;
    }
    return a.size() > b.size();
}

bool same_bytes(text_range a, text_range b)
{
    return a.size() == b.size() && std::memcmp(a.begin, b.begin, a.size()) == 0;
}

struct bucket {
    std::shared_mutex lock;         // shared to look up, exclusive to insert
    std::vector<text_range> texts;  // sorted by bucket_less
};

// The stored text equal to `text`, or null.
const char* find_in(const bucket& b, text_range text)
{
    const auto at = std::lower_bound(b.texts.begin(), b.texts.end(), text, bucket_less);
    return at != b.texts.end() && same_bytes(*at, text) ? at->begin : nullptr;
}

}  // namespace

struct string_pool::impl {
    bucket buckets[bucket_count];

    std::mutex arena_lock;       // taken inside a bucket's lock, never the other way
    char* arena_next = nullptr;  // next free byte of the current arena
    char* arena_end = nullptr;

    // Reserves `size` bytes (a multiple of 4, at most arena_size) of arena.
    char* allocate(std::size_t size)
    {
        std::lock_guard guard(arena_lock);
        if (arena_next == nullptr || static_cast<std::size_t>(arena_end - arena_next) < size) {
            // Never freed: interned texts live until the process ends.
            auto* fresh = static_cast<char*>(std::malloc(arena_size));
            if (fresh == nullptr)
                throw std::bad_alloc();
            arena_next = fresh;
            arena_end = fresh + arena_size;
            g_arena_bytes.fetch_add(static_cast<std::uint32_t>(arena_size), std::memory_order_relaxed);
        }
        char* copy = arena_next;
        arena_next += size;
        return copy;
    }

    // Looks `text` up in its bucket; when absent, inserts the range that
    // `make_stored` returns (called under the bucket's lock).
    template <class make_stored_fn>
    const char* find_or_insert(text_range text, make_stored_fn make_stored)
    {
        bucket& b = buckets[byte_hash(text) & (bucket_count - 1)];
        {
            std::shared_lock reading(b.lock);
            if (const char* stored = find_in(b, text))
                return stored;
        }
        std::lock_guard guard(b.lock);  // another thread may have inserted it meanwhile
        const auto at = std::lower_bound(b.texts.begin(), b.texts.end(), text, bucket_less);
        if (at != b.texts.end() && same_bytes(*at, text))
            return at->begin;
        const auto index = at - b.texts.begin();
        b.texts.reserve(b.texts.size() + 1);  // a throw here leaves the pool unchanged
        const text_range stored = make_stored(text);
        b.texts.insert(b.texts.begin() + index, stored);
        return stored.begin;
    }
};

cached::cached() noexcept : m_text(empty_text)
{
}

string_pool::string_pool() : m_impl(new impl)
{
}

string_pool& string_pool::instance()
{
    static string_pool* const pool = new string_pool;
    return *pool;
}

std::uint32_t string_pool::arena_bytes()
{
    return g_arena_bytes.load(std::memory_order_relaxed);
}

cached string_pool::intern(text_range text)
{
    if (text.empty())
        return cached();
    const std::size_t size = (text.size() + 1 + 3) & ~std::size_t{3};
    if (size > arena_size)
        throw std::bad_alloc();
    return cached(m_impl->find_or_insert(text, [this, size](text_range bytes) {
        char* copy = m_impl->allocate(size);
        std::memcpy(copy, bytes.begin, bytes.size());
        copy[bytes.size()] = 0;
        return text_range(copy, copy + bytes.size());
    }));
}

cached string_pool::intern_static(const char* text)
{
    if (is_empty(text))
        return cached();
    return cached(m_impl->find_or_insert(text_range(text), [](text_range bytes) { return bytes; }));
}

cached cache_trimmed(const char* text, std::ptrdiff_t length)
{
    if (is_empty(text) || length == 0)
        return cached();
    const text_range whole = length < 0 ? text_range(text) : text_range(text, text + length);
    return string_pool::instance().intern(trim(whole));
}

cached cache_utf16(const char16_t* text)
{
    return string_pool::instance().intern(utf16_to_utf8(text));
}

cached cache_utf16_trimmed(const char16_t* text, std::ptrdiff_t length)
{
    const std::string bytes = utf16_to_utf8(text, length);
    return cache_trimmed(bytes.c_str(), static_cast<std::ptrdiff_t>(bytes.size()));
}

}  // namespace str
