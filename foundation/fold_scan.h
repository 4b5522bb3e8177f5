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
// one that may_follow (find_in_text decides there). A block of 16 bytes is
// read whole only where it lies in one page: the first block from `text`
// when it does (most texts end in it), then aligned blocks, which always
// do. So reading a block's bytes after the terminator cannot fault, as in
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
    // Whether the bytes of `bytes`, the 16 at `block`, whose bits are set
    // in `in_text` decide the scan; `*stop` is then its result.
    const auto decides = [&](const char* block, __m128i bytes, unsigned in_text, const char** stop) {
        const unsigned ends = mask(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        const unsigned high = mask(bytes);
        const unsigned follows = mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, second_case), second)) | high;
        // The last byte's next one is in the next block; it is tested below.
        const unsigned starts =
            mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, first_case), first)) & ((follows >> 1) | 0x8000u);
        for (unsigned stops = (ends | high | starts) & in_text; stops != 0; stops &= stops - 1) {
            const int i = __builtin_ctz(stops);
            const unsigned bit = 1u << i;
            if ((ends & bit) != 0) {
                *stop = nullptr;
                return true;
            }
            if ((high & bit) != 0 || i < 15 || may_follow(block[i + 1])) {
                *stop = block + i;
                return true;
            }
        }
        return false;
    };
    const char* stop = nullptr;
    constexpr std::uintptr_t page = 4096;  // the smallest page on x86
    if ((reinterpret_cast<std::uintptr_t>(text) & (page - 1)) <= page - 16) {
        if (decides(text, _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), 0xFFFF, &stop))
            return stop;
        text += 16;  // none of the 16 bytes ends the text
    }
    const auto offset = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text) & 15);
    const char* block = text - offset;
    for (unsigned in_text = 0xFFFFu << offset;; block += 16, in_text = 0xFFFF) {
        if (decides(block, _mm_load_si128(reinterpret_cast<const __m128i*>(block)), in_text, &stop))
            return stop;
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
