// catalogue/match_memo.h: what one thread's run of a matcher has already
// found out about the texts it searched.
//
// Interned texts are shared: one pointer stands for a camera model, a tag
// or a place name in thousands of items, and it never moves or changes. A
// memo remembers, per free-text word of the query, whether the word occurs
// in a text, keyed by the text's pointer, so each shared text is folded and
// searched once per run instead of once per item.
//
// Each word has one table of 16,384 sets of four slots of 4 bytes (256
// KiB). A hash of a text's address picks its set; the text takes a free
// slot there, else the one that two bits of the hash pick, and the rest of
// the hash is kept in the slot with the answer. The hash maps addresses one
// to one, so a slot never answers for another text. Looking up is a
// multiply, a load and a compare of the four slots at once. A library's
// shared texts, tens of thousands of titles among them, mostly keep their
// slots: with one slot per hash, a walk over 200,000 items with 40,000
// titles searched a title again 32,000 times because titles had pushed
// each other out; sets of four leave about 6,000. The table is kept small
// because the walk over the items streams far more than the cache holds:
// at 8 bytes a slot, the memo itself fell out of the cache and a free-text
// word cost about a tenth more. File names are nearly all distinct and are
// not remembered (term_test.cpp). At most 4 words are remembered per query
// (1 MiB); later words are searched every time. Texts off a 4-byte
// boundary (literals, never arena copies) are searched every time. A memo
// serves one matcher at a time and drops what it knew when handed another.
// One thread only: each thread of a run keeps its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace te {

class match_memo {
public:
    // Words of one query that a memo remembers at most.
    static constexpr int max_words = 4;

    // An empty memo; it allocates on first use.
    match_memo() = default;
    // Stays where it is: its word tables point into its own slots.
    match_memo(const match_memo&) = delete;
    match_memo& operator=(const match_memo&) = delete;

    // Makes the memo serve the matcher `owner` (search_matcher's id) with
    // `words` remembered words (at most max_words): keeps what it knew when
    // it already serves it, else forgets everything. Throws std::bad_alloc
    // when the tables cannot be made.
    void serve(std::uint64_t owner, int words)
    {
        if (!serves(owner, words))
            start_serving(owner, words);
    }

    // Whether the memo already serves `owner` with `words` words, so that
    // serve() would do nothing.
    bool serves(std::uint64_t owner, int words) const { return owner == m_owner && words <= m_words; }

    // The answers remembered for one word of the query.
    class answers {
    public:
        // Whether the word occurs in the interned `text`: the remembered
        // answer, or `find(text)`, which is remembered.
        template <class Find>
        bool found(const char* text, Find find) const
        {
            const auto bits = reinterpret_cast<std::uintptr_t>(text);
            if ((bits & ~remembered_mask) != 0)  // beyond 2^47 or off a 4-byte boundary
                return find(text);
            // The 45 bits at the top, mixed; the low 19 bits are 0.
            const std::uint64_t mixed = (static_cast<std::uint64_t>(bits) << 17) * mix;
            std::uint32_t* const set = m_slots + (mixed >> (64 - set_bits)) * ways;
            // The other mixed bits, above the answer bit (set_bits >= 14).
            const auto wanted = static_cast<std::uint32_t>(mixed >> (32 - set_bits));
            if (wanted == 0)  // an empty slot looks the same
                return find(text);
#if defined(__SSE2__)
            // The four slots at once: one load, one compare, a branch that
            // only a text's first look-up takes.
            const __m128i slots = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set));
            const __m128i texts = _mm_and_si128(slots, _mm_set1_epi32(~1));
            const __m128i same = _mm_cmpeq_epi32(texts, _mm_set1_epi32(static_cast<int>(wanted)));
            const int hits = _mm_movemask_ps(_mm_castsi128_ps(same));
            if (hits != 0)
                return (_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(slots, 31))) & hits) != 0;
            const int free_slots = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(slots, _mm_setzero_si128())));
#else
            int free_slots = 0;
            for (int way = 0; way < ways; ++way) {
                if ((set[way] & ~std::uint32_t{1}) == wanted)
                    return (set[way] & 1) != 0;
                free_slots |= set[way] == 0 ? 1 << way : 0;
            }
#endif
            const bool result = find(text);
            // A free slot, else the one that two bits of the text's hash pick.
            const auto way = free_slots != 0 ? static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(free_slots)))
                                             : (wanted >> 1) & (ways - 1);
            set[way] = wanted | static_cast<std::uint32_t>(result);
            return result;
        }

    private:
        friend class match_memo;
        explicit answers(std::uint32_t* slots) : m_slots(slots) {}
        std::uint32_t* m_slots;
    };

    // The answers of word `word` (0 .. words - 1 of serve).
    answers of_word(int word) const { return answers(m_tables[word]); }

private:
    // serve() for a new owner or more words than the tables hold.
    void start_serving(std::uint64_t owner, int words);

    // A text is remembered by the 45 bits of its address that can vary:
    // interned texts start on 4-byte boundaries below 2^47, where Linux puts
    // every user address. Shifted to the top of 64 bits, those 45 bits are
    // mixed by an odd multiplier, which maps them one to one; the top 14
    // mixed bits pick the set and the other 31 are kept in the slot, so
    // equal slot contents in one set mean equal addresses. Texts outside
    // that range, and the one text per set whose kept bits are all 0, are
    // searched every time.
    static constexpr int set_bits = 14;  // 16,384 sets per word
    static constexpr int ways = 4;       // slots per set: 16 bytes
    static constexpr std::uintptr_t remembered_mask = ((std::uintptr_t{1} << 47) - 1) & ~std::uintptr_t{3};
    static constexpr std::uint64_t mix = 0x13C6EF372FE9ull;  // about 2^45 / golden ratio, odd
    static constexpr std::size_t slots_per_word = (std::size_t{1} << set_bits) * ways;
    static_assert(set_bits >= 14 && set_bits <= 45, "a slot keeps 45 - set_bits bits above the answer bit");
    static_assert(ways == 4, "one SSE2 compare covers a set");

    std::uint64_t m_owner = 0;  // 0: serves no matcher
    int m_words = 0;
    // Each word's slots, one table after another, four to a set. A slot
    // holds a text's kept bits << 1 | its answer; 0 is an empty slot.
    std::unique_ptr<std::uint32_t[]> m_slots;
    // Where each word's table starts in m_slots. One pointer, so that a
    // loop over an item's texts keeps it in a register.
    std::uint32_t* m_tables[max_words] = {};
};

}  // namespace te
