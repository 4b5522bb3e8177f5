// metadata/property_set.h: `prop::set`, all metadata of one item.
//
// A set is a small array of key_val entries kept in ascending order of the
// key's 16-bit code (unsigned). Invariants:
//  1. one entry per key, except multi-valued keys (Tag), which keep one
//     entry per distinct value, standing together in key_val::compare order
//     (for Tag: case-insensitive text order);
//  2. entries may hold empty values; every lookup treats them as absent;
//  3. text values are interned (str::cached), so the set owns no text and
//     copying it copies the entries only.
// A set is a plain value without a lock: owners that share one between
// threads guard it themselves.
#pragma once

#include "metadata/property_value.h"

#include "foundation/date.h"
#include "foundation/string_pool.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace prop {

// A counted value: (key name, value text), both interned.
using value_key_t = std::pair<const char*, const char*>;

// Case-insensitive hash of both texts of a value key (str::ihash).
struct value_key_hash {
    std::size_t operator()(const value_key_t& k) const;
};

// Case-insensitive equality of both texts of a value key (str::icmp).
struct value_key_eq {
    bool operator()(const value_key_t& a, const value_key_t& b) const;
};

// How often each value occurs, for the search box's suggestions.
using value_word_counts = std::unordered_map<value_key_t, int, value_key_hash, value_key_eq>;

class set {
public:
    using const_iterator = std::vector<key_val>::const_iterator;

    set() = default;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void reserve(std::size_t n) { m_entries.reserve(n); }
    void clear() { m_entries.clear(); }

    // Replaces the entries by [first, last), which must already be in set
    // order; reuses the storage when it is large enough.
    template <class It>
    void assign(It first, It last) { m_entries.assign(first, last); }

    // Starts loading the entries into the cache without waiting for them,
    // for a walk over many sets that reads each one soon after; changes
    // nothing.
    void prefetch() const
    {
        const char* first = reinterpret_cast<const char*>(m_entries.data());
        const char* last = reinterpret_cast<const char*>(m_entries.data() + m_entries.size());
        for (const char* line = first; line < last; line += 64)
            __builtin_prefetch(line);
    }

    // The first entry whose code is not below `k`'s code.
    const_iterator lower_bound(const key* k) const;

    // The entries of exactly `k` (several for a multi-valued key, none when
    // absent), in set order; empty values included. Inline: a query tests
    // it for every item.
    std::span<const key_val> entries_of(const key* k) const
    {
        // Up to this many entries a scan for the key pointer beats the
        // search, which reads each probed entry's key row for its code.
        constexpr std::size_t scanned = 16;
        const key_val* first = m_entries.data();
        const key_val* end = first + m_entries.size();
        if (m_entries.size() <= scanned) {
            while (first != end && first->key != k)
                ++first;
        } else {
            first += lower_bound(k) - m_entries.begin();
        }
        const key_val* last = first;
        while (last != end && last->key == k)
            ++last;
        return {first, last};
    }

    // Stores `e`: overwrites the entry of the same key (for a multi-valued
    // key: the entry of an equal value, so the later spelling of a tag
    // wins), else inserts it in order. Empty values are stored as given.
    void insert(const key_val& e);

    void set_int(const key* k, std::int32_t v);
    void set_real(const key* k, float v);
    // Stored as the nearest 32-bit float (used for Size).
    void set_u64_as_real(const key* k, std::uint64_t v);
    // Each number keeps its low 16 bits; width or number first.
    void set_pair(const key* k, int first, int second);
    // Stored as seconds since 2000-01-01.
    void set_date(const key* k, te::date_t d);
    void set_text(const key* k, str::cached text);
    // Interns `text` first.
    void set_string(const key* k, const std::string& text);

    // The value of the entry of exactly `k` when it is not empty, else
    // `fallback`.
    std::int32_t get_int(const key* k, std::int32_t fallback) const;
    float get_real(const key* k, float fallback) const;
    te::date_t get_date(const key* k, te::date_t fallback) const;
    const char* get_text(const key* k, const char* fallback) const;
    std::pair<int, int> get_pair(const key* k, std::pair<int, int> fallback) const;

    // True when `k` has no entry or its entry is empty.
    bool is_null(const key* k) const;

    // True when Latitude or Longitude holds a value that is not empty (180
    // is empty; 0 is a place).
    bool has_location() const;

    // True when the set has coordinates (non-empty Latitude and Longitude)
    // but no non-empty City: its place names are still to be looked up.
    bool needs_location() const;

    // The Size value as a whole byte count (truncated); 0 when it is absent
    // or empty.
    std::uint64_t get_size() const;

    // Every entry of `k` (all tags, for example), in set order.
    set find_all(const key* k) const;

    // The texts of every entry of `k`, in set order.
    std::vector<const char*> strings_of(const key* k) const;

    // The display text of `k`'s entry (key_val::format, compact off) in
    // `out` of 64 bytes, or the empty text when `k` has no entry.
    const char* format_value(const key* k, char* out, bool approximate) const;

    // For a multi-valued key: its texts sorted case-insensitively, joined
    // by blanks, each quoted when it holds a blank, colon, tab or quote.
    // For any other key: format_value.
    std::string text(const key* k, bool approximate) const;

    // Inserts every non-empty entry of `other` except Size, Modified and
    // FileName (this set's file-system values stay).
    void merge(const set& other);

    // Calls `visit` with the (key name, value text) of every summarised
    // entry, as the value counters count them: texts over 64 bytes are
    // skipped, other values are counted by their approximate compact text,
    // and Created adds ("Year", its year) too. With `skip_empty`, null or
    // empty texts are skipped as well.
    void for_each_counted_value(bool skip_empty,
                                const std::function<void(const value_key_t&)>& visit) const;

    // Adds (or, with `add` false, removes) `file`'s share in the counter of
    // every counted value (see for_each_counted_value); a missing counter
    // is created empty. `Counters` maps a key built from a value_key_t to a
    // summary with add_properties(file, set, add).
    template <class File, class Counters>
    void count_values(const File& file, Counters& counters, bool add) const
    {
        for_each_counted_value(/*skip_empty=*/false, [&](const value_key_t& k) {
            counters[typename Counters::key_type{k.first, k.second}].add_properties(file, *this, add);
        });
    }

    // Adds 1 to the count of every counted value, skipping empty texts.
    void count_value_words(value_word_counts& counts) const;

    friend bool operator==(const set&, const set&) = default;

private:
    std::vector<key_val>::iterator find(const key* k);
    const key_val* find_entry(const key* k) const;

    std::vector<key_val> m_entries;
};

// The (key name, value text) pairs under which the entry `e` is counted,
// as set::for_each_counted_value visits them, into `out`; returns how many
// (0 to 2: Created adds its year). Depends on the key and the value bits
// alone.
int counted_values_of(const key_val& e, bool skip_empty, value_key_t (&out)[2]);

// The calendar year (UTC) of `d`; 0 for the zero date.
int year_of(te::date_t d);

}  // namespace prop
