// foundation/string_pool.cpp: the process-wide pool of interned texts.
#include "foundation/string_pool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace str {

namespace {

constexpr std::size_t arena_size = 1u << 20;
constexpr int shard_bits = 6;
constexpr std::size_t shard_count = std::size_t{1} << shard_bits;
constexpr std::size_t first_capacity = 64;  // slots of a shard's first table

const char empty_text[] = "";

std::atomic<std::uint32_t> g_arena_bytes{0};

std::uint64_t hash_of(text_range text)
{
    return std::hash<std::string_view>()(std::string_view(text.begin, text.size()));
}

}  // namespace

// The pool's tables, in a namespace of their own rather than an anonymous
// one: string_pool::impl holds them, and a class that a header declares may
// not hold types of no linkage (gcc warns where this file is compiled in a
// batch with others, which makes it look like a header).
namespace pool_storage {

// One stored text. `text` is written last (release) and never changes
// again; `length` and `hash` are read only after `text` was seen set.
struct slot {
    std::atomic<const char*> text{nullptr};
    std::uint32_t length = 0;
    std::uint32_t hash = 0;  // the low 32 bits of the text's hash
};

struct table {
    explicit table(std::size_t capacity) : mask(capacity - 1), slots(new slot[capacity]) {}

    // The stored text equal to `text`, or null. Takes no lock.
    const char* find(text_range text, std::uint64_t hash) const
    {
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const slot& s = slots[i];
            const char* stored = s.text.load(std::memory_order_acquire);
            if (stored == nullptr)
                return nullptr;
            if (s.hash == static_cast<std::uint32_t>(hash) && s.length == text.size()
                && std::memcmp(stored, text.begin, text.size()) == 0)
                return stored;
        }
    }

    // Stores `text` in the first free slot from its hash; the caller holds
    // the shard's mutex and has made sure that a free slot exists.
    void put(const char* text, std::uint32_t length, std::uint64_t hash)
    {
        std::size_t i = hash & mask;
        while (slots[i].text.load(std::memory_order_relaxed) != nullptr)
            i = (i + 1) & mask;
        slots[i].length = length;
        slots[i].hash = static_cast<std::uint32_t>(hash);
        slots[i].text.store(text, std::memory_order_release);
    }

    std::size_t capacity() const { return mask + 1; }

    const std::size_t mask;
    const std::unique_ptr<slot[]> slots;
};

struct shard {
    std::atomic<table*> current{nullptr};  // probed without the mutex
    std::mutex lock;                             // taken to insert
    std::size_t count = 0;                       // texts stored, under `lock`
    std::vector<std::unique_ptr<table>> tables;  // every table made, the current one last
};

}  // namespace pool_storage

using pool_storage::shard;
using pool_storage::slot;
using pool_storage::table;

struct string_pool::impl {
    shard shards[shard_count];

    std::mutex arena_lock;       // taken inside a shard's lock, never the other way
    char* arena_next = nullptr;  // next free byte of the current arena
    char* arena_end = nullptr;
    std::vector<char*> arenas;   // freed with the pool

    impl()
    {
        for (shard& s : shards) {
            s.tables.push_back(std::make_unique<table>(first_capacity));
            s.current.store(s.tables.back().get(), std::memory_order_release);
        }
    }

    ~impl()
    {
        for (char* arena : arenas)
            std::free(arena);
        g_arena_bytes.fetch_sub(static_cast<std::uint32_t>(arenas.size() * arena_size),
                                std::memory_order_relaxed);
    }

    // Reserves `size` bytes (a multiple of 4, at most arena_size) of arena.
    char* allocate(std::size_t size)
    {
        std::lock_guard guard(arena_lock);
        if (arena_next == nullptr || static_cast<std::size_t>(arena_end - arena_next) < size) {
            arenas.reserve(arenas.size() + 1);  // a throw here leaves the arena as it was
            auto* fresh = static_cast<char*>(std::malloc(arena_size));
            if (fresh == nullptr)
                throw std::bad_alloc();
            arenas.push_back(fresh);
            arena_next = fresh;
            arena_end = fresh + arena_size;
            g_arena_bytes.fetch_add(static_cast<std::uint32_t>(arena_size), std::memory_order_relaxed);
        }
        char* copy = arena_next;
        arena_next += size;
        return copy;
    }

    // Replaces the shard's table by one of twice the size holding the same
    // texts. The caller holds the shard's mutex.
    static table* grow(shard& s, const table& full)
    {
        auto bigger = std::make_unique<table>(full.capacity() * 2);
        for (std::size_t i = 0; i < full.capacity(); ++i) {
            const slot& old = full.slots[i];
            if (const char* text = old.text.load(std::memory_order_relaxed))
                bigger->put(text, old.length, old.hash);
        }
        s.tables.reserve(s.tables.size() + 1);
        table* published = bigger.get();
        s.tables.push_back(std::move(bigger));
        s.current.store(published, std::memory_order_release);
        return published;
    }

    // Looks `text` up; when absent, inserts the range that `make_stored`
    // returns (called under the shard's lock).
    template <class make_stored_fn>
    const char* find_or_insert(text_range text, make_stored_fn make_stored)
    {
        const std::uint64_t hash = hash_of(text);
        shard& s = shards[hash >> (64 - shard_bits)];
        if (const char* stored = s.current.load(std::memory_order_acquire)->find(text, hash))
            return stored;
        std::lock_guard guard(s.lock);  // another thread may have inserted it meanwhile
        table* t = s.current.load(std::memory_order_relaxed);
        if (const char* stored = t->find(text, hash))
            return stored;
        if ((s.count + 1) * 2 > t->capacity())
            t = grow(s, *t);
        const text_range stored = make_stored(text);
        t->put(stored.begin, static_cast<std::uint32_t>(stored.size()), hash);
        ++s.count;
        return stored.begin;
    }
};

cached::cached() noexcept : m_text(empty_text)
{
}

string_pool::string_pool() : m_impl(new impl)
{
}

string_pool::~string_pool()
{
    delete m_impl;
}

string_pool& string_pool::instance()
{
    static string_pool* const pool = new string_pool;  // never destroyed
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
