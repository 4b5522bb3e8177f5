// foundation/fold_scan.h: the folded word search, inline, for loops that
// search many short texts and would otherwise pay a call for each.
// Included by fold.cpp and by such loops only: it brings in the SSE2
// intrinsics.
#pragma once

#include "foundation/fold.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace str {

#if defined(__SSE2__)
#define TE_FOLD_SCAN __attribute__((no_sanitize("address", "thread")))
// It stops where a byte-by-byte loop would stop: at the terminator, at a
// byte beyond ASCII, or at a byte that folds to the first unit followed by
// one that may_follow (find_in_text decides there). The loads are aligned,
// and an aligned block that holds a byte of the text never crosses a page,
// so reading the block's bytes after the terminator cannot fault, as in
// strlen; those bytes never decide anything. The sanitizers would report
// them, so they do not look at this function (TE_FOLD_SCAN).
TE_FOLD_SCAN __attribute__((always_inline)) inline const char* folded_word::next_start(const char* text) const
{
    const auto mask = [](__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); };
    const auto lane = [this](int row) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m_lanes[row])); };
    const __m128i first = lane(0);
    const __m128i first_case = lane(1);
    const __m128i second = lane(2);
    const __m128i second_case = lane(3);
    const auto offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 15);
    const char* block = text - offset;
    unsigned in_text = 0xFFFFu << offset;  // the bits of the bytes from `text` on
    for (;; block += 16, in_text = 0xFFFF) {
        const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
        const unsigned ends = mask(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        const unsigned high = mask(bytes);
        const unsigned follows = mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, second_case), second)) | high;
        // The last byte's next one is in the next block; it is tested below.
        const unsigned starts =
            mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, first_case), first)) & ((follows >> 1) | 0x8000u);
        for (unsigned stops = (ends | high | starts) & in_text; stops != 0; stops &= stops - 1) {
            const int i = __builtin_ctz(stops);
            const unsigned bit = 1u << i;
            if ((ends & bit) != 0)
                return nullptr;
            if ((high & bit) != 0 || i < 15 || may_follow(block[i + 1]))
                return block + i;
        }
    }
}
#else
#define TE_FOLD_SCAN
inline const char* folded_word::next_start(const char* text) const
{
    for (const char* p = text;; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte == 0)
            return nullptr;
        if (byte >= 0x80 || ((byte | m_first_case_bit) == m_first && may_follow(p[1])))
            return p;
    }
}
#endif

// find_in_text, inline where the caller is not looked at by the sanitizers
// (they do not inline it into code they look at, and call it instead).
TE_FOLD_SCAN inline text_range folded_word::find_in_here(const char* text) const
{
    const char* start = next_start(text);
    return start != nullptr ? find_from(start) : text_range();
}

}  // namespace str
