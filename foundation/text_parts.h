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
#include <optional>
#include <string>
#include <string_view>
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

    // The line as search text: a key is written with ':' after it, the
    // plain and matched parts that follow collect into one value which a
    // gap (or the end) writes, every item after the first a blank apart;
    // key 'tag', plain 'holiday', gap gives "tag:holiday". With `quote`
    // keys and the values that follow a key go through
    // str::quote_if_needed; a value without a key is search text already
    // (a folder, words as typed) and is written as it is. Other kinds are
    // skipped.
    std::string to_query_text(bool quote) const;

    // True when `a` is listed before `b`: a higher score, or at equal
    // scores a visible text that str::icmp puts first.
    static bool less(const text_parts& a, const text_parts& b);

    // One plain part holding `text` (also when it is empty).
    static std::vector<text_part> make_plain(std::string text);
    // Appends `text` as a matched part when `matched`, else plain.
    static void add_part(std::vector<text_part>& parts, std::string text, bool matched);
    // Puts a part of `kind` holding `text` before the first part.
    static void insert_front(std::vector<text_part>& parts, std::string text, std::int32_t kind);
    // Appends: a key part when `key` is not empty; the bytes [0, begin) of
    // `text` as plain when begin > 0; [begin, min(end, size)) as matched;
    // [end, size) as plain when end < size; then an empty gap part, always.
    // A `begin` beyond the text's size throws std::out_of_range.
    static void append_with_match(std::vector<text_part>& parts, const std::string& key, std::string_view text,
                                  std::size_t begin, std::size_t end);

    // Appends to `parts` the bytes of `text` as plain and matched parts: the
    // `matches` (ranges inside `text`, in any order) are taken by their
    // begin; bytes that some match covers are matched, every byte once
    // (overlapping matches highlight their union), the rest plain. No
    // matches: one plain part; an empty text appends nothing.
    static void split_at_matches(std::vector<text_part>& parts, str::text_range text,
                                 std::vector<str::text_range> matches);
};

// The parts of `text` highlighted where `query` matches (a query of one
// character, one code point, the folded first character of the text, a
// longer one its first occurrence anywhere), then a gap; none when the
// query or the text is empty or nothing matches.
[[nodiscard]] std::optional<std::vector<text_part>> highlight_match(str::text_range query, str::text_range text);

// The parts of `text` highlighted where a line's typed words occur, and
// whether every word found a place.
struct highlighted_text {
    std::vector<text_part> parts;
    bool every_word_found = false;
};

// The parts of `text`, highlighted where the typed
// `words` (split by the caller at str::is_list_separator) occur in the
// words of `text`. The first word must match a text word (a word of one
// character its folded first character, a longer one anywhere inside it) or nothing is
// highlighted; each further word then highlights its first occurrence in a
// text word, searched from the first one. No words gives the whole text
// plain, every word found.
[[nodiscard]] highlighted_text highlight_matches(const std::vector<str::text_range>& words, str::text_range text);

}  // namespace te
