// foundation/fold.cpp: the fold table and the folded word search.
#include "foundation/fold.h"

#include <algorithm>
#include <iterator>

namespace str {

namespace {

constexpr fold_entry table[] = {
#include "foundation/fold_table.inc"
};

static_assert(std::is_sorted(std::begin(table), std::end(table),
                             [](const fold_entry& a, const fold_entry& b) { return a.key < b.key; }),
              "the fold table must be sorted by key");

// The folded unit at `p` (advancing past it); `p` must be before `end`.
int read_folded(const char*& p, const char* end)
{
    return fold_char(read_unit(p, end));
}

}  // namespace

std::span<const fold_entry> fold_table()
{
    return table;
}

int fold_char(int unit)
{
    if (unit < 128)
        return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit;
    const auto at = std::lower_bound(std::begin(table), std::end(table), unit,
                                     [](const fold_entry& e, int key) { return e.key < key; });
    return at != std::end(table) && at->key == unit ? at->value : unit;
}

text_range find_folded(text_range text, text_range word)
{
    if (text.empty() || word.empty())
        return {};
    for (const char* start = text.begin; start != text.end; read_unit(start, text.end)) {
        const char* p = start;
        const char* q = word.begin;
        bool same = true;
        while (same && q != word.end) {
            if (p == text.end)
                return {};  // what is left of the text is shorter than the word
            same = read_folded(p, text.end) == read_folded(q, word.end);
        }
        if (same)
            return {start, p};
    }
    return {};
}

}  // namespace str
