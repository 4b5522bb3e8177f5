// foundation/string_pool.h: interned texts that live until the process ends.
//
// Folder texts, file names, property texts and tags are stored once and then
// passed around as str::cached pointers: equal bytes interned anywhere give
// the same pointer, so holders compare and hash pointers. Texts of the
// process-wide pool are never freed or moved, so a str::cached may be read
// without a lock at any time.
//
// How the pool works:
//  1. 64 shards, chosen by the top bits of a 64-bit hash of the bytes; each
//     is an open-addressed table (linear probing, at most half full) of
//     slots {text, length, hash}. A slot is written once: length and hash
//     first, then the text pointer with release order, so a reader that
//     sees the pointer sees the rest.
//  2. Look-ups of known texts take no lock: they probe the shard's current
//     table. A miss takes the shard's mutex and probes again before
//     inserting, so two threads interning one new text get one pointer.
//  3. A full table is copied into one of twice the size, which then
//     replaces it; the old one is kept (a reader may still be probing it)
//     and freed only with the pool. Inserts and look-ups cost the same at
//     any size.
//  4. Copies go into arenas of exactly 1 MiB that live as long as the pool;
//     a copy takes its length + 1 bytes rounded up to 4, so it starts on a
//     4-byte boundary. A text that does not fit the rest of the current
//     arena opens a new one and the old tail is abandoned. One mutex guards
//     the arena, always taken inside a shard's mutex.
//  5. The empty text is one constant; interning any empty text returns it
//     without locking.
// Any thread. The process-wide pool is never destroyed, so its texts stay
// valid during static destruction too.
#pragma once

#include "foundation/text.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace str {

// A pointer to an interned NUL-terminated UTF-8 text; never null. The
// default value is the shared empty text.
class cached {
public:
    cached() noexcept;

    const char* c_str() const noexcept { return m_text; }
    operator const char*() const noexcept { return m_text; }  // NOLINT: a cached text is a text
    bool empty() const noexcept { return *m_text == 0; }
    // The bytes without the terminator.
    text_range range() const noexcept { return text_range(m_text); }

    // Pointer identity: equal texts interned through the pool are one pointer.
    friend bool operator==(cached a, cached b) noexcept { return a.m_text == b.m_text; }

private:
    friend class string_pool;
    explicit cached(const char* text) noexcept : m_text(text) {}

    const char* m_text;
};

class string_pool {
public:
    // The process-wide pool, built on first use (thread-safe).
    static string_pool& instance();

    // A pool of its own (benchmarks): its texts live as long as it does.
    // Throws std::bad_alloc when its first tables cannot be made.
    string_pool();
    ~string_pool();

    // The interned copy of the bytes of `text`. An empty (or null) range
    // gives the empty constant. Throws std::bad_alloc for a text of more
    // than 1,048,575 bytes or when a new arena cannot be reserved; the pool
    // is then unchanged.
    cached intern(text_range text);

    // Interns a text that lives for the whole process (a literal) without
    // copying it: returns the pointer already in the pool for equal bytes,
    // else `text` itself. Null or empty gives the empty constant. Throws
    // only what the bucket vector throws.
    cached intern_static(const char* text);

    // Bytes of arena memory reserved so far (1,048,576 per arena) by the
    // pools that exist; shown as "Static Memory:" in diagnostics.
    static std::uint32_t arena_bytes();

    string_pool(const string_pool&) = delete;
    string_pool& operator=(const string_pool&) = delete;

private:
    struct impl;
    impl* m_impl;
};

// Interns `length` bytes of `text` (-1: up to its NUL) after trim(); a null
// or empty text, or one that trims to nothing, gives the empty constant.
// Throws as string_pool::intern.
cached cache_trimmed(const char* text, std::ptrdiff_t length = -1);

// Interns the UTF-8 form of the NUL-terminated UTF-16 `text`; null or empty
// gives the empty constant, and so does running out of memory for the
// conversion.
cached cache_utf16(const char16_t* text);

// Converts `length` units of `text` (-1: up to its NUL) and interns the
// result through cache_trimmed.
cached cache_utf16_trimmed(const char16_t* text, std::ptrdiff_t length = -1);

}  // namespace str

template <>
struct std::hash<str::cached> {
    std::size_t operator()(str::cached text) const noexcept
    {
        return std::hash<const char*>()(text.c_str());
    }
};
