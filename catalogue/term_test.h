// catalogue/term_test.h: one search term prepared for testing many items.
//
// A query's terms are read once, when a matcher is made, into tests that
// need no decoding per item: the text of a free-text term is folded, a
// number or date comparison becomes the range of values it accepts (dates
// as day numbers), and "Key:text" keeps the term's interned text so that an
// entry holding the same pointer passes without reading its bytes. Each
// test gives exactly the result of the term's own definition
// (search_matcher.h): holds() without the term's sign, passes() with it.
// Plain values; a test reads the item and, for free-text words, may write
// the caller's memo only.
#pragma once

#include "catalogue/search_term.h"
#include "foundation/date.h"
#include "foundation/fold.h"
#include "metadata/file_type.h"
#include "metadata/property_set.h"

#include <cstdint>

namespace te {

class match_memo;

// How a prepared term tests an item, from the cheapest test to the
// dearest (term_test::cost).
enum class test_op : std::uint8_t {
    flag,        // the flag state equals the term's flag
    presence,    // the first entry of `key` is not empty
    number,      // an entry of integer, unsigned or date `key` lies in the accepted range
    text_equal,  // an entry of text `key` equals the term's text ignoring case
    property,    // any other comparison of `key` (key_val::compare)
    date_part,   // year, month or "within N days" of date `key`
    media,       // the file kind is of the term's class (reads the kind)
    word,        // some text entry holds the term's folded text
};

// What a test reads of one file. The kind is looked up on first use and
// kept: a cache, which a test of a const view fills too.
struct item_view {
    const prop::set& properties;
    const char* name;         // the file name, for the kind; may be null when `kind_known`
    std::int32_t flag;        // 0 none, 1 action, 2 delete
    std::uint64_t today;      // today's UTC day number
    match_memo* memo;         // null: free-text words are searched every time
    mutable file_kind kind = file_kind::other;
    mutable bool kind_known = false;

    // The file kind: file_type::find of the name, looked up once.
    file_kind file_kind_of() const;
};

struct term_test {
    const search_term* term;  // not owned
    test_op op = test_op::property;
    const prop::key* key = nullptr;
    std::uint8_t accepts = 0;      // number: bit 0 below, bit 1 equal, bit 2 above the term's number
    std::int64_t number = 0;       // number: the term's value (a day number for dates)
    const char* text = nullptr;    // text_equal: the term's interned text
    str::folded_word word;         // word: the term's text, folded
    int memo_slot = -1;            // word: the memo table that remembers it; -1 none
    bool positive = true;          // the term's positive flag: false for a negated term

    // Prepares `t`, which must outlive the test.
    explicit term_test(const search_term& t);

    // The term's test (not its negation) against the item. The cheap tests
    // are inline, as a matcher runs one for every term and item.
    [[nodiscard]] bool holds(const item_view& item) const;

    // Whether the item passes the term: holds, or for a negated term does
    // not hold.
    [[nodiscard]] bool passes(const item_view& item) const { return holds(item) == positive; }

    // A rough cost of one test, for ordering the terms of a plain and/or
    // list: flags and numbers first, free-text words last.
    [[nodiscard]] int cost() const { return static_cast<int>(op); }

    // passes() for a word test, with no item_view to fill: 1 when the word
    // occurs in a text of `properties` (does not, for a negated term), else
    // 0, as the matcher's results count. `memo` is as item_view::memo.
    [[nodiscard]] int word_passes(const prop::set& properties, match_memo* memo) const;

private:
    bool holds_number(const prop::set& properties, std::uint64_t today) const;
    bool holds_text(const prop::set& properties) const;
    bool holds_word(const prop::set& properties, match_memo* memo) const;
    // The tests that are not inline: property, date_part, media, word.
    [[nodiscard]] bool holds_dear(const item_view& item) const;
};

// The first entry of exactly `key` in `properties` when it is not empty,
// with dates plausible up to the day number `today`; else null.
[[nodiscard]] inline const prop::key_val* first_entry(const prop::set& properties, const prop::key* key,
                                                      std::uint64_t today)
{
    const auto entries = properties.entries_of(key);
    return !entries.empty() && !entries.front().is_empty(today) ? &entries.front() : nullptr;
}

// The number of a value as a "number" test compares it: dates by day,
// integers and unsigned integers as they are.
inline std::int64_t number_of(const prop::key_val& e)
{
    switch (e.key->type) {
    case prop::value_type::unsigned_integer: return static_cast<std::int64_t>(e.value.u);
    case prop::value_type::date:
        return static_cast<std::int64_t>(te::date_t::from_seconds_since_2000(e.value.i).day_number());
    default: return e.value.i;
    }
}

// Equal ignoring case, as str::icmp finds. Interned texts are compared as
// pointers first; two ASCII first bytes that differ after lowering decide
// without a call.
inline bool same_text(const char* entry, const char* wanted)
{
    if (entry == wanted)
        return true;
    if (entry == nullptr || wanted == nullptr)
        return false;
    const auto a = static_cast<unsigned char>(*entry);
    const auto b = static_cast<unsigned char>(*wanted);
    if ((a | b) < 0x80 && (a | 0x20) != (b | 0x20))
        return false;
    return str::icmp(entry, wanted) == 0;
}

inline bool term_test::holds(const item_view& item) const
{
    switch (op) {
    case test_op::flag: return item.flag == term->flag;
    case test_op::presence: return first_entry(item.properties, key, item.today) != nullptr;
    case test_op::number: return holds_number(item.properties, item.today);
    case test_op::text_equal: return holds_text(item.properties);
    default: return holds_dear(item);
    }
}

inline bool term_test::holds_number(const prop::set& properties, std::uint64_t today) const
{
    for (const prop::key_val& e : properties.entries_of(key)) {
        const std::int64_t n = number_of(e);
        // key_val::is_empty(today) for a number or date, decided from the
        // number just read (sets never hold entries of the Null key).
        const bool empty = e.key->type == prop::value_type::date
            ? !te::is_plausible_day(static_cast<std::uint64_t>(n), today)
            : e.value.u == 0;
        if (!empty && ((accepts >> (n < number ? 0 : n == number ? 1 : 2)) & 1) != 0)
            return true;
    }
    return false;
}

inline bool term_test::holds_text(const prop::set& properties) const
{
    // Texts are never dates, so is_empty needs no day.
    for (const prop::key_val& e : properties.entries_of(key))
        if (!e.is_empty(0) && same_text(e.value.text, text))
            return true;
    return false;
}

}  // namespace te
