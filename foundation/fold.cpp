// foundation/fold.cpp: the fold table and the folded word search.
#include "foundation/fold.h"
#include "foundation/fold_scan.h"
#include "foundation/letters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace str {

namespace {

constexpr fold_entry fold_entries[] = {
#include "foundation/fold_table.inc"
};

static_assert(std::is_sorted(std::begin(fold_entries), std::end(fold_entries),
                             [](const fold_entry& a, const fold_entry& b) { return a.key < b.key; }),
              "the fold table must be sorted by key");

int fold_ascii(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
}

// The folded unit at `p` (advancing past it); `p` must be before `end`.
int read_folded(const char*& p, const char* end)
{
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
        ++p;
        return fold_ascii(byte);
    }
    return fold_char(read_unit(p, end));
}

// The first byte of `p` that may start an occurrence of a word whose first
// folded unit is `first`: a byte beyond ASCII (it may fold to anything) or
// an ASCII byte that folds to `first`; `end` when there is none.
const char* next_candidate(const char* p, const char* end, int first)
{
    // Eight bytes at a time while they hold no candidate: a byte with the
    // high bit, or one equal to `first` (for a letter, either case; the OR
    // with 0x20 may let other bytes through, which the byte loop sorts out).
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const bool letter = first >= 'a' && first <= 'z';
    const std::uint64_t wanted = ones * static_cast<std::uint64_t>(first < 0x80 ? first : 0);
    const std::uint64_t case_bits = letter ? ones * 0x20 : 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        const std::uint64_t same = (chunk | case_bits) ^ wanted;  // a zero byte where equal
        if (((same - ones) & ~same & highs) != 0 || (chunk & highs) != 0)
            break;
    }
    for (; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80 || fold_ascii(byte) == first)
            return p;
    }
    return end;
}

// The end of the occurrence of `word` at `p`, or null when there is none.
const char* match_at(const char* p, const char* end, text_range word)
{
    for (const char* q = word.begin; q != word.end;) {
        if (p == end || read_folded(p, end) != read_folded(q, word.end))
            return nullptr;
    }
    return p;
}

const char* after_unit(const char* p, const char* end)
{
    read_unit(p, end);
    return p;
}

}  // namespace

std::span<const fold_entry> fold_table()
{
    return fold_entries;
}

int fold_char(int unit)
{
    if (unit < 128)
        return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit;
    const auto at = std::lower_bound(std::begin(fold_entries), std::end(fold_entries), unit,
                                     [](const fold_entry& e, int key) { return e.key < key; });
    return at != std::end(fold_entries) && at->key == unit ? at->value : unit;
}

text_range find_folded(text_range text, text_range word)
{
    if (text.empty() || word.empty())
        return {};
    const char* rest_of_word = word.begin;
    const int first = read_folded(rest_of_word, word.end);
    for (const char* start = next_candidate(text.begin, text.end, first); start != text.end;
         start = next_candidate(after_unit(start, text.end), text.end, first)) {
        if (const char* last = match_at(start, text.end, word))
            return {start, last};
    }
    return {};
}

folded_word::folded_word(text_range word) : m_word(word)
{
    if (word.empty())
        return;
    const auto case_bit = [](int unit) { return unit >= 'a' && unit <= 'z' ? 0x20 : 0; };
    const char* p = word.begin;
    m_first = read_folded(p, word.end);
    m_first_case_bit = case_bit(m_first);
    if (p != word.end) {
        m_second = read_folded(p, word.end);
        m_second_case_bit = case_bit(m_second);
    }
    if (word.size() <= sizeof m_ascii
        && std::all_of(word.begin, word.end, [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; })) {
        m_ascii_size = static_cast<int>(word.size());
        for (int k = 0; k < m_ascii_size; ++k)
            m_ascii[k] = static_cast<unsigned char>(fold_ascii(static_cast<unsigned char>(word.begin[k])));
    }
    // The bytes next_start compares with: a unit beyond ASCII never
    // equals an ASCII byte, and 0x80 equals only a byte that stops the scan
    // anyway; without a second unit, every byte | 0xFF equals 0xFF.
    const auto lane = [this](int row, int value) { std::memset(m_lanes[row], value, sizeof m_lanes[row]); };
    lane(0, m_first < 0x80 ? m_first : 0x80);
    lane(1, m_first_case_bit);
    lane(2, m_second < 0 ? 0xFF : m_second < 0x80 ? m_second : 0x80);
    lane(3, m_second < 0 ? 0xFF : m_second_case_bit);
}

// The scan runs inline in both functions below, so that the common case (no
// start, or a start that decides) is one call; the sanitizers skip them as
// they skip the scan.
TE_FOLD_SCAN text_range folded_word::find_in_text(const char* text) const
{
    return find_in_here(text);
}

TE_FOLD_SCAN text_range folded_word::find_from(const char* start) const
{
    for (;;) {
        // Most starts are told by comparing ASCII bytes; the rest by
        // folding from there on.
        switch (ascii_at(start)) {
        case ascii_answer::found: return {start, start + m_ascii_size};
        case ascii_answer::unknown: return find_folded(text_range(start, start + std::strlen(start)), m_word);
        case ascii_answer::not_here: break;
        }
        start = next_start(start + 1);  // an ASCII byte, not the terminator
        if (start == nullptr)
            return {};
    }
}

namespace {

// The folded value of a code point: fold_char for one UTF-16 unit, the
// code point itself beyond.
int fold_code_point(char32_t c)
{
    return c <= 0xFFFF ? fold_char(static_cast<int>(c)) : static_cast<int>(c);
}

}  // namespace

bool is_one_character(text_range word)
{
    if (word.empty())
        return false;
    const char* p = word.begin;
    (void)read_code_point(p, word.end);
    return p == word.end;
}

text_range match_first_character(text_range word, text_range text)
{
    if (!is_one_character(word) || text.empty())
        return {};
    const char* w = word.begin;
    const char* t = text.begin;
    const bool same = fold_code_point(read_code_point(w, word.end)) == fold_code_point(read_code_point(t, text.end));
    return same ? text_range(text.begin, t) : text_range();
}

}  // namespace str
