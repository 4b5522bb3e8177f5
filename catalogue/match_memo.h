// catalogue/match_memo.h: what one thread's run of a matcher has already
// found out about the texts it searched.
//
// Interned texts are shared: one pointer stands for a camera model, a tag
// or a place name in thousands of items, and it never moves or changes. A
// memo remembers, per free-text word of the query, whether the word occurs
// in a text, keyed by the text's pointer, so each shared text is folded and
// searched once per run instead of once per item.
//
// Each word has one table of 65,536 slots of 4 bytes (256 KiB), a slot
// per text chosen by a hash of its address, holding the rest of that hash
// with the answer; a text that lands on a taken slot takes it over. The
// hash maps addresses one to one, so a slot never answers for another
// text. Looking up is a multiply, a load and a compare, and a library's
// shared texts, tens of thousands of titles among them, mostly keep their
// slots. The table is kept small because the walk over the items streams
// far more than the cache holds: at 8 bytes a slot, the memo itself fell
// out of the cache and a free-text word cost about a tenth more. File names
// are nearly all distinct and are not remembered (term_test.cpp). At most 4
// words are remembered per query (1 MiB); later words are searched every
// time. Texts off a 4-byte boundary (literals, never arena copies) are
// searched every time. A memo serves one matcher at a time and drops what
// it knew when handed another. One thread only: each thread of a run keeps
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace te {

class match_memo {
public:
    // Words of one query that a memo remembers at most.
    static constexpr int max_words = 4;

    // An empty memo; it allocates on first use.
    match_memo() = default;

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
            std::uint32_t& slot = m_slots[mixed >> (64 - slot_bits)];
            // The other mixed bits, above two bits that are 0 (slot_bits >= 15).
            const auto wanted = static_cast<std::uint32_t>(mixed >> (32 - slot_bits)) | 2;
            const std::uint32_t differs = slot ^ wanted;  // the answer bit alone when the slot is the text's
            if (differs <= 1)
                return (differs & 1) != 0;
            const bool result = find(text);
            slot = wanted | static_cast<std::uint32_t>(result);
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
    // mixed by an odd multiplier, which maps them one to one; the top 16
    // mixed bits pick the slot and the other 29 are kept in it, so equal
    // slot contents mean equal addresses. Texts outside that range are
    // searched every time.
    static constexpr int slot_bits = 16;  // 65,536 slots per word
    static constexpr std::uintptr_t remembered_mask = ((std::uintptr_t{1} << 47) - 1) & ~std::uintptr_t{3};
    static constexpr std::uint64_t mix = 0x13C6EF372FE9ull;  // about 2^45 / golden ratio, odd
    static constexpr std::size_t slots_per_word = std::size_t{1} << slot_bits;
    static_assert(slot_bits >= 15 && slot_bits <= 45, "a slot keeps 45 - slot_bits bits above two flag bits");

    std::uint64_t m_owner = 0;  // 0: serves no matcher
    int m_words = 0;
    // Each word's slots, one table after another. A slot holds a text's
    // kept bits << 2 | 2 | its answer; 0 is an empty slot.
    std::unique_ptr<std::uint32_t[]> m_slots;
    // Where each word's table starts in m_slots. One pointer, so that a
    // loop over an item's texts keeps it in a register.
    std::uint32_t* m_tables[max_words] = {};
};

}  // namespace te
