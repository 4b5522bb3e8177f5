// foundation/fold.h: accent- and case-folding of single characters and the
// folded search of a word in a text ("cafe" finds "Café", "CAFÉ", "Cafè").
//
// Folding maps a UTF-16 unit to the lower-case Latin letter it is built on,
// through a fixed table of Latin keys made from the Unicode character
// database (foundation/tools/make_fold_table.py). Units that are not keys,
// Greek, Cyrillic and the other scripts among them, fold to themselves. A
// few keys fold to a digit or to two letters packed into one value (first
// letter * 256 + second). Pure functions, any thread; the table is constant
// data and needs no lock.
#pragma once

#include "foundation/text.h"

#include <cstdint>
#include <span>

namespace str {

struct fold_entry {
    char16_t key;        // UTF-16 code unit
    std::int32_t value;  // folded value
};

// The whole fold table, sorted by key: the 52 ASCII letters and the Latin
// letters beyond ASCII.
std::span<const fold_entry> fold_table();

// The folded value of `unit`: below 128 (negative values too, as a
// sign-extended byte gives) 'A'-'Z' are lowered and the rest returned as it
// is; from 128 on, the table's value, or `unit` itself when it is no key.
int fold_char(int unit);

// The first place in `text` where `word` occurs when both are decoded unit
// by unit and folded by fold_char, as the bytes of `text` it covers. An
// empty text or word, or no occurrence, gives the null range. Never
// allocates and never reads outside either range.
text_range find_folded(text_range text, text_range word);

// True when `word` is one character: a single code point (str::read_code_point).
bool is_one_character(text_range word);

// The bytes of the first character (code point) of `text` when it and the
// one character of `word` fold (fold_char) to the same value; the null
// range when `word` is not one character, `text` is empty, or they differ.
text_range match_first_character(text_range word, text_range text);

// A word to find in many texts (the free-text term of a search runs over
// every text of every item): most texts are passed over without measuring
// them, as long as no byte can start the word.
class folded_word {
public:
    // A word that is found nowhere.
    folded_word() = default;
    // `word` must outlive this object.
    explicit folded_word(text_range word);

    // find_folded(text, word) for the NUL-terminated `text`; null reads as
    // empty. Texts are passed over 16 bytes at a time as long as no byte
    // can start the word.
    text_range find_in(const char* text) const
    {
        if (text == nullptr)
            return {};
        return find_in_text(text);
    }

    // find_in for a text that is not null, inline (foundation/fold_scan.h):
    // for a loop over many short texts, where a call for each would cost
    // as much as the search.
    text_range find_in_here(const char* text) const;

private:
    // find_in for a text that is not null. An empty word needs no test of
    // its own: its scan stops only at the terminator or at a byte beyond
    // ASCII, and find_folded finds an empty word nowhere.
    text_range find_in_text(const char* text) const;

    // find_folded of the word in the NUL-terminated `text` from `start`, a
    // byte next_start gave, on.
    text_range find_from(const char* start) const;

    // What comparing an ASCII word with the bytes at `p` tells.
    enum class ascii_answer : std::uint8_t { found, not_here, unknown };

    // Whether the word occurs at `p` when it and the bytes it would cover
    // are ASCII; unknown for a longer or non-ASCII word, or when a byte
    // beyond ASCII comes first (it may fold to anything). Stops at the
    // terminator.
    ascii_answer ascii_at(const char* p) const
    {
        if (m_ascii_size == 0)
            return ascii_answer::unknown;
        for (int k = 0; k < m_ascii_size; ++k) {
            const auto byte = static_cast<unsigned char>(p[k]);
            if (byte >= 0x80)
                return ascii_answer::unknown;
            if ((byte >= 'A' && byte <= 'Z' ? byte + 32 : byte) != m_ascii[k])
                return ascii_answer::not_here;
        }
        return ascii_answer::found;
    }

    // Whether the byte after one that folds to the word's first unit may
    // go on the word: the word has one unit, the byte is beyond ASCII, or
    // it folds to the second unit.
    bool may_follow(char next) const
    {
        const auto byte = static_cast<unsigned char>(next);
        return m_second < 0 || byte >= 0x80 || (byte | m_second_case_bit) == m_second;
    }

    // The first byte from `text` on that may start the word: a byte beyond
    // ASCII, or one that folds to its first unit followed by one that
    // may_follow; null at the terminator. 16 bytes at a time (or a byte at
    // a time without SSE2).
    const char* next_start(const char* text) const;

    text_range m_word;
    int m_first = 0;                 // the word's first folded unit
    int m_first_case_bit = 0;        // 0x20 when m_first is a letter: either case matches it
    int m_second = -1;               // the second folded unit; -1 when there is none
    int m_second_case_bit = 0;
    int m_ascii_size = 0;            // bytes in m_ascii; 0 unless the word is short ASCII without NUL
    unsigned char m_ascii[31] = {};  // the word folded, when it is ASCII
    alignas(16) unsigned char m_lanes[4][16] = {};  // first, its case bit, second, its case bit; 16 of each
};

}  // namespace str
