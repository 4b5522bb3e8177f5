// catalogue/search_term.h: one term of a search query, its text form and its
// order.
//
// A term is one condition on an item: a text somewhere in its texts, a
// property compared with a value, the presence of a property, a flag state,
// a file-kind class, or the year, month or age in days of a date. Terms carry
// the operators typed before them (negation, approximation, comparisons,
// and/or joins and parentheses). Plain values; any thread.
#pragma once

#include "catalogue/search_tokenizer.h"
#include "metadata/file_type.h"
#include "metadata/property_value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace te {

enum class term_kind : std::int32_t {
    text = 1,         // some text property contains `text`
    property = 2,     // `value.key` compared with `value`
    presence = 3,     // the item has `value.key` (negated: lacks it)
    flag = 4,         // the flag state equals `flag`
    media = 5,        // the file kind is of the class `media`
    year = 6,         // the year of date key `value.key` is `number`
    month = 7,        // the month (1-12) of date key `value.key` is `number`
    within_days = 8,  // the date of `value.key` lies less than `number` days before today
};

// Flag states, as stored per path: none, flagged for action, for delete.
inline constexpr std::int32_t flag_none = 0;
inline constexpr std::int32_t flag_action = 1;
inline constexpr std::int32_t flag_delete = 2;

struct search_term {
    term_kind kind = term_kind::text;
    bool positive = true;      // false: the term is negated
    bool approximate = false;  // '~', or a duration given as a plain number
    std::int32_t join = join_implicit;
    bool less = false;
    bool greater = false;
    bool equal = false;
    std::int32_t open = 0;   // groups opened before the term
    std::int32_t close = 0;  // groups closed after it
    prop::key_val value{prop::null};
    std::string text;                    // kind text only
    file_kind media = file_kind::any;    // kind media only
    std::int32_t number = 0;             // year, month or days
    std::int32_t flag = flag_none;       // kind flag only

    // Positive, not approximate, join implicit, no comparison, no parentheses.
    [[nodiscard]] bool is_plain() const;

    // True for a property term on a date-typed key and for year, month and
    // within-days terms.
    [[nodiscard]] bool is_date_term() const;

    // Appends the term's text form to `out` (a blank first when `out` is not
    // empty), as the parser reads it back: "or (~>= Rating:4)", "#holiday",
    // "-City:Paris", "with:Rating", "-@video", "modified:30", "May".
    void append_text(std::string& out) const;

    // Total order of terms: kind, media, number, flag, then the operator
    // fields, then the text (bytes) and the value (prop::key_val::compare,
    // not approximate). Negative, 0 (equal) or positive.
    [[nodiscard]] int compare(const search_term& other) const;
};

// `text` as the tokenizer reads it back as one word: unchanged unless it
// holds a blank, tab, quote, '!', '-', '~', '#' or '@', or a ':' that does
// not follow digits and colons only ("12:30" stays, "a:b" and ":x" do not);
// then enclosed in '"', or in '\'' when it holds a '"'.
[[nodiscard]] std::string quote_search_text(std::string_view text);

// The English month name of 1-12 ("January" ... "December"); a number
// outside is clamped into that range.
[[nodiscard]] const char* month_name(int month);

}  // namespace te
