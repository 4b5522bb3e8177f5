// foundation/text_parts.h: one line of an auto-complete list as pieces of
// text, each plain or matched by what the user typed, with the score that
// orders the lines and the identifier the line's source needs back when the
// line is chosen. Building a line from typed words and a candidate text
// compares characters folded (str::fold_char), so case and accents do not
// matter. Drawing the lines belongs to the user interface; this is only the
// model. Pure functions, any thread.
#pragma once

#include "foundation/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace te {

struct text_part {
    enum kind_t : std::int32_t { key = 0, plain = 1, matched = 2, gap = 3 };

    std::string text;
    std::int32_t kind = plain;

    friend bool operator==(const text_part&, const text_part&) = default;
};

struct text_parts {
    std::vector<text_part> parts;  // in display order
    std::int32_t score = 0;        // a higher score is listed first
    std::string text;              // identifier for the line's source; empty unless it sets one

    // The texts of the plain and matched parts joined in order.
    std::string visible_text() const;

    // Appends to `parts` the bytes of `text` as plain and matched parts: the
    // `matches` (ranges inside `text`, in any order) are taken by their
    // begin; bytes that some match covers are matched, every byte once
    // (overlapping matches highlight their union), the rest plain. No
    // matches: one plain part; an empty text appends nothing.
    static void split_at_matches(std::vector<text_part>& parts, str::text_range text,
                                 std::vector<str::text_range> matches);
};

// Appends the parts of `text` to `parts`, highlighted where the typed
// `words` (split by the caller at str::is_list_separator) occur in the
// words of `text`. The first word must match a text word (a one-byte word
// its folded first byte, a longer one anywhere inside it) or nothing is
// highlighted; each further word then highlights its first occurrence in a
// text word, searched from the first one. True when every word found a
// place; no words gives the whole text plain and true.
bool highlight_matches(const std::vector<str::text_range>& words, str::text_range text,
                       std::vector<text_part>& parts);

}  // namespace te
