// catalogue/numbered_keys.h: numbers distinct keys 0, 1, 2... in the order
// they are first given, for the duplicate finder's groups and paths. The
// keys sit in a vector by number; a table of open addressing (linear
// probing, at most half full) holds each key's number and 32 bits of its
// hash, so a lookup reads one slot or a few neighbours and compares keys
// only on equal hash bits, and adding a key allocates nothing per key.
//
// Memory: the keys, plus 8 bytes a slot for between 2 and 4 slots per key.
// The hash is scattered (hash_mix) before use, so hashes of pointers, whose
// low bits repeat, spread as well as any. Callers that file many keys may
// compute the hashes ahead, on other threads (hash_of), and ask for the
// slots a few keys early (prefetch), so that the cache misses of a run of
// keys overlap. A plain value: changed by one thread at a time; const
// members read from any number at once.
#pragma once

#include "foundation/hash_mix.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace te {

template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
class numbered_keys {
public:
    static constexpr std::uint32_t none = 0xffffffff;

    // Makes room for `count` keys in all without growing the table again.
    // Throws std::bad_alloc.
    void reserve(std::size_t count)
    {
        m_keys.reserve(count);
        if (2 * count > m_slots.size())
            rehash(slots_for(count));
    }

    // The hash that the members below use for `key`.
    [[nodiscard]] static std::uint64_t hash_of(const Key& key) { return hash_mix(0, Hash()(key)); }

    // The number of `key` and true when it was new (it gets the next
    // number). Throws std::bad_alloc (and then files nothing).
    std::pair<std::uint32_t, bool> insert(const Key& key) { return insert(key, hash_of(key)); }

    // insert() for a key whose hash_of is `hash`.
    std::pair<std::uint32_t, bool> insert(const Key& key, std::uint64_t hash)
    {
        if (2 * (m_keys.size() + 1) > m_slots.size())
            rehash(slots_for(m_keys.size() + 1));
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            slot& s = m_slots[at];
            if (s.number == none) {
                m_keys.push_back(key);
                s = {tag_of(hash), static_cast<std::uint32_t>(m_keys.size() - 1)};
                return {s.number, true};
            }
            if (s.tag == tag_of(hash) && Equal()(m_keys[s.number], key))
                return {s.number, false};
        }
    }

    // The number of `key`, or none when it was never given.
    [[nodiscard]] std::uint32_t find(const Key& key) const { return find(key, hash_of(key)); }

    // find() for a key whose hash_of is `hash`.
    [[nodiscard]] std::uint32_t find(const Key& key, std::uint64_t hash) const
    {
        if (m_keys.empty())
            return none;
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const slot& s = m_slots[at];
            if (s.number == none)
                return none;
            if (s.tag == tag_of(hash) && Equal()(m_keys[s.number], key))
                return s.number;
        }
    }

    // Asks for the slot that a look-up of a key whose hash_of is `hash`
    // reads first (a hint: nothing changes).
    void prefetch(std::uint64_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & m_mask]);
    }

    [[nodiscard]] std::size_t size() const { return m_keys.size(); }
    [[nodiscard]] bool empty() const { return m_keys.empty(); }
    // The key numbered `number` (< size()).
    [[nodiscard]] const Key& key(std::uint32_t number) const { return m_keys[number]; }

private:
    struct slot {
        std::uint32_t tag = 0;
        std::uint32_t number = none;
    };

    static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // The power of two of slots that keeps `count` keys at most half full.
    static std::size_t slots_for(std::size_t count)
    {
        std::size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        return slots;
    }

    // Refiles every key in a table of `slots` slots.
    void rehash(std::size_t slots)
    {
        std::vector<slot> table(slots);
        const std::size_t mask = slots - 1;
        for (std::uint32_t number = 0; number < m_keys.size(); ++number) {
            const std::uint64_t hash = hash_of(m_keys[number]);
            std::size_t at = hash & mask;
            while (table[at].number != none)
                at = (at + 1) & mask;
            table[at] = {tag_of(hash), number};
        }
        m_slots = std::move(table);
        m_mask = mask;
    }

    std::vector<Key> m_keys;
    std::vector<slot> m_slots;
    std::size_t m_mask = 0;
};

}  // namespace te
