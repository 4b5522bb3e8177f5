// catalogue/term_test.cpp: preparing a term and testing it against an item.
#include "catalogue/term_test.h"

#include "catalogue/match_memo.h"
#include "foundation/date.h"
#include "foundation/fold_scan.h"

#include <algorithm>

namespace te {
namespace {

bool kind_in_class(file_kind kind, file_kind search_class)
{
    switch (search_class) {
    case file_kind::media:
        return kind == file_kind::photo || kind == file_kind::video || kind == file_kind::audio;
    case file_kind::playable: return kind == file_kind::video || kind == file_kind::audio;
    case file_kind::any: return true;
    default: return false;
    }
}

bool is_class(file_kind k)
{
    return k == file_kind::media || k == file_kind::playable || k == file_kind::any;
}

bool test_media(file_kind kind, file_kind wanted)
{
    if (kind == wanted)
        return true;
    if (is_class(wanted))
        return kind_in_class(kind, wanted);
    return is_class(kind) && kind_in_class(wanted, kind);
}

// The non-empty entries of `key` in set order, tested by `passes`; dates
// are plausible up to the day number `today`.
template <class Test>
bool any_entry(const prop::set& properties, const prop::key* key, std::uint64_t today, Test passes)
{
    for (const prop::key_val& e : properties.entries_of(key))
        if (!e.is_empty(today) && passes(e))
            return true;
    return false;
}

bool test_value(const search_term& term, const prop::key_val& entry)
{
    const int c = entry.compare(term.value, term.approximate);
    if (term.equal && c == 0)
        return true;
    if (term.greater && c < 0)
        return true;
    if (term.less && c > 0)
        return true;
    return !term.less && !term.greater && c == 0;
}

bool test_date(const search_term& term, const prop::key_val& entry, std::uint64_t today)
{
    const date_t date = date_t::from_seconds_since_2000(entry.value.i);
    if (!is_plausible_day(date.day_number(), today))
        return false;
    if (term.kind == term_kind::within_days)
        return std::int64_t(today) - std::int64_t(date.day_number()) < term.number;
    const auto civil = date.to_civil();
    if (!civil)
        return false;
    return (term.kind == term_kind::year ? civil->year : civil->month) == term.number;
}

// Which side of the term's value passes a comparison: the item's value
// below it, equal to it, above it (bits 0, 1, 2). '>' accepts the greater
// values, '<' the smaller, '=' or no comparison the equal ones.
std::uint8_t accepted_sides(const search_term& term)
{
    const bool equal = term.equal || (!term.less && !term.greater);
    return static_cast<std::uint8_t>((term.less ? 1 : 0) | (equal ? 2 : 0) | (term.greater ? 4 : 0));
}

// True for a comparison that key_val::compare makes on the numbers
// themselves: integers, unsigned integers and dates (by day), not
// approximate. Such keys never compare by their displayed texts.
bool compares_numbers(const search_term& term)
{
    const prop::value_type type = term.value.key->type;
    return !term.approximate
        && (type == prop::value_type::integer || type == prop::value_type::unsigned_integer
            || type == prop::value_type::date);
}

// Whether the word test looks at the entry. A null text is looked at too:
// it holds nothing, and both find_in and the memo say so.
bool searched(const prop::key_val& e)
{
    return e.key->type == prop::value_type::text;
}

}  // namespace

__attribute__((always_inline)) inline bool term_test::holds_word(const prop::set& properties,
                                                                 match_memo* memo) const
{
    const auto found_in = [this](const char* text) { return !word.find_in(text).is_null(); };
    // Every text is looked at, without stopping at the first that holds the
    // word: a set has few texts, and a branch on answers that vary from item
    // to item costs more than the texts after it.
    bool any = false;
    if (memo == nullptr || memo_slot < 0) {
        for (const prop::key_val& e : properties)
            if (searched(e))
                any |= found_in(e.value.text);
        return any;
    }
    const match_memo::answers answers = memo->of_word(memo_slot);
    const prop::key* const name_key = prop::file_name;  // read once, not after every memo store
    for (const prop::key_val& e : properties) {
        if (!searched(e))
            continue;
        // A file name is nearly always its own, so remembering it would
        // only push out texts that items share. It is searched inline: for
        // a short name, a call costs about as much as the search.
        if (e.key != name_key)
            any |= answers.found(e.value.text, found_in);
        else if (e.value.text != nullptr)
            any |= !word.find_in_here(e.value.text).is_null();
    }
    return any;
}

int term_test::word_passes(const prop::set& properties, match_memo* memo) const
{
    return holds_word(properties, memo) == positive ? 1 : 0;
}

namespace {

test_op op_of(const search_term& t)
{
    switch (t.kind) {
    case term_kind::text: return test_op::word;
    case term_kind::flag: return test_op::flag;
    case term_kind::media: return test_op::media;
    case term_kind::presence: return test_op::presence;
    case term_kind::year:
    case term_kind::month:
    case term_kind::within_days: return test_op::date_part;
    case term_kind::property: break;
    }
    const bool text = t.value.key->type == prop::value_type::text;
    if (text && !t.less && !t.greater && !t.approximate)
        return test_op::text_equal;
    return compares_numbers(t) ? test_op::number : test_op::property;
}

}  // namespace

file_kind item_view::file_kind_of() const
{
    if (!kind_known) {
        kind = file_type::find(name).kind;
        kind_known = true;
    }
    return kind;
}

term_test::term_test(const search_term& t) : term(&t), op(op_of(t)), key(t.value.key), positive(t.positive)
{
    switch (op) {
    case test_op::word:
        word = str::folded_word(str::text_range(t.text));
        break;
    case test_op::text_equal:
        text = t.value.value.text;
        break;
    case test_op::number:
        accepts = accepted_sides(t);
        number = number_of(t.value);
        break;
    default:
        break;
    }
}

bool term_test::holds_dear(const item_view& item) const
{
    // Words first and inline: a one-word query then costs one call an item.
    if (op == test_op::word)
        return holds_word(item.properties, item.memo);
    const prop::set& properties = item.properties;
    const std::uint64_t today = item.today;
    switch (op) {
    case test_op::property:
        return any_entry(properties, key, today, [this](const prop::key_val& e) { return test_value(*term, e); });
    case test_op::date_part:
        return any_entry(properties, key, today,
                         [this, today](const prop::key_val& e) { return test_date(*term, e, today); });
    case test_op::media: return test_media(item.file_kind_of(), term->media);
    default: return holds(item);  // the inline tests
    }
}

}  // namespace te
