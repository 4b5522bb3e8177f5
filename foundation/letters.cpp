// foundation/letters.cpp: code point decoding and the letter table.
#include "foundation/letters.h"

#include <algorithm>
#include <iterator>

namespace str {

namespace {

struct letter_range {
    char32_t first;
    char32_t last;
};

// is_letter searches this by halving, so the ranges must be in ascending order and must not
// overlap.
constexpr letter_range letter_ranges[] = {
#include "foundation/letter_table.inc"
};

constexpr char32_t replacement = 0xFFFD;

bool is_continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

}  // namespace

char32_t read_code_point(const char*& p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;  // the smallest value of this length: below it is overlong
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
        least = 0x10000;
    } else {
        ++p;
        return replacement;
    }
    // Checked before any continuation byte is read, so p[i] below stays before `end`.
    if (end - p < length) {
        ++p;
        return replacement;
    }
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(p[i]);
        if (!is_continuation(byte)) {
            // Only the lead byte is consumed: the byte that broke the sequence may start a
            // character itself and is read by the next call.
            ++p;
            return replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = value << 6 | (byte & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++p;
        return replacement;
    }
    p += length;
    return value;
}

bool is_letter(char32_t c)
{
    // Setting bit 0x20 maps 'A'-'Z' onto 'a'-'z'; the neighbours '@' and '[' become 0x60 and 0x7B,
    // just outside.
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // Finds the first range that starts beyond `c`; only the one before it can hold `c`, and there
    // is none when `c` lies below the whole table.
    const auto after = std::upper_bound(std::begin(letter_ranges), std::end(letter_ranges), c,
                                        [](char32_t value, const letter_range& r) { return value < r.first; });
    return after != std::begin(letter_ranges) && c <= std::prev(after)->last;
}

}  // namespace str
