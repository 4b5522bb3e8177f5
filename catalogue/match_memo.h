// catalogue/match_memo.h: what one thread's run of a matcher has already
// found out about the texts it searched.
//
// Interned texts are shared: one pointer stands for a camera model, a tag
// or a place name in thousands of items, and it never moves or changes. A
// memo remembers, per free-text word of the query, whether the word occurs
// in a text, keyed by the text's pointer, so each shared text is folded and
// searched once per run instead of once per item.
//
// Each word has one table of 65,536 slots (512 KiB), a slot per text
// chosen by a hash of its pointer, holding the pointer with the answer in
// bit 0; a text that lands on a taken slot takes it over. Looking up is a
// multiply, a load and a compare, and a library's shared texts, tens of
// thousands of titles among them, mostly keep their slots. File names are
// nearly all distinct and are not remembered (term_test.cpp). At most 4
// words are remembered per query (2 MiB); later words are searched every
// time. Texts at odd addresses (literals, never arena copies) are searched
// every time. A memo
// serves one matcher at a time and drops what it knew when handed another.
// One thread only: each thread of a run keeps its own.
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
        if (owner != m_owner || words > m_words)
            start_serving(owner, words);
    }

    // The answers remembered for one word of the query.
    class answers {
    public:
        // Whether the word occurs in the interned `text`: the remembered
        // answer, or `find(text)`, which is remembered.
        template <class Find>
        bool found(const char* text, Find find) const
        {
            const auto bits = reinterpret_cast<std::uintptr_t>(text);
            std::uintptr_t& slot = m_slots[hash(bits)];
            if ((slot & ~std::uintptr_t{1}) == bits)  // never for an odd address
                return (slot & 1) != 0;
            const bool result = find(text);
            if ((bits & 1) == 0)  // the answer lives in bit 0 of the slot
                slot = bits | static_cast<std::uintptr_t>(result);
            return result;
        }

    private:
        friend class match_memo;
        explicit answers(std::uintptr_t* slots) : m_slots(slots) {}
        std::uintptr_t* m_slots;
    };

    // The answers of word `word` (0 .. words - 1 of serve).
    answers of_word(int word) const { return answers(m_slots.get() + (static_cast<std::size_t>(word) << slot_bits)); }

private:
    // serve() for a new owner or more words than the tables hold.
    void start_serving(std::uint64_t owner, int words);

    static constexpr int slot_bits = 16;  // 65,536 slots per word

    static std::size_t hash(std::uintptr_t bits)
    {
        // Interned texts start on 4-byte boundaries, so the low bits carry
        // little; a multiplicative hash spreads the rest.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(bits) * 0x9E3779B97F4A7C15ull) >> (64 - slot_bits));
    }

    static constexpr std::size_t slots_per_word = std::size_t{1} << slot_bits;

    std::uint64_t m_owner = 0;  // 0: serves no matcher
    int m_words = 0;
    // Each word's slots, one table after another. A slot holds a text
    // pointer | its answer; 0 is an empty slot.
    std::unique_ptr<std::uintptr_t[]> m_slots;
};

}  // namespace te
