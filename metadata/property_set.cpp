// metadata/property_set.cpp: insertion, lookups and value counting.
#include "metadata/property_set.h"

#include "foundation/words.h"
#include "metadata/picture_size.h"
#include "metadata/property_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace prop {

namespace {

// The Dimensions text of a picture whose sides do not fit the pair (see
// metadata/picture_size.h): its true sides, exact ("100000x100000") or as
// megapixels; null when the pair holds the true size. `out` holds 64 bytes.
const char* format_true_size(const set& values, char* out, bool approximate)
{
    // The pair as stored is compared with the sides picture_size() works out. If both agree, null
    // tells format_value to go on with the entry's ordinary formatting.
    const auto [width, height] = values.get_pair(dimensions, {0, 0});
    const picture_dims size = picture_size(values);
    if (size.width == width && size.height == height)
        return nullptr;
    // A megapixel here is 1048576 (1024 x 1024) pixels, so 100000 x 100000 gives about 9536.7.
    // Both sides become double before the product, which keeps it out of integer arithmetic and
    // its overflow.
    if (approximate)
        return format_megapixels(static_cast<double>(size.width) * static_cast<double>(size.height) / 1048576.0, out,
                                 64, /*compact=*/false);
    // Two 64-bit numbers, the "x" and the NUL need at most 42 bytes, so the text is never cut.
    std::snprintf(out, 64, "%lldx%lld", static_cast<long long>(size.width), static_cast<long long>(size.height));
    return out;
}

// The order every lookup relies on: m_entries is kept ascending by key code. It compares an entry
// with a bare code, so a search need not build an entry first.
bool code_below(const key_val& e, std::uint16_t code)
{
    return e.key->code < code;
}

bool is_blank(const char* text)
{
    return text == nullptr || *text == '\0';
}

}  // namespace

// Must agree with value_key_eq: pairs equal there have to hash alike, so both halves need a hash
// that ignores case as str::icmp does.
std::size_t value_key_hash::operator()(const value_key_t& k) const
{
    str::ihash h;
    h.append(k.first);
    h.append(k.second);
    return h.value();
}

bool value_key_eq::operator()(const value_key_t& a, const value_key_t& b) const
{
    return str::icmp(a.first, b.first) == 0 && str::icmp(a.second, b.second) == 0;
}

// Gives the first entry whose code is not below that of `k`, or end(). With codes 10 20 30 40 50
// and 40 wanted, `first` moves to 30, then to 40, and stays there; with 60 wanted it reaches 50
// and the last step moves it to end().
set::const_iterator set::lower_bound(const key* k) const
{
    // Halving without branches on the codes: the search runs for every item
    // a query tests, and sets are small.
    std::size_t count = m_entries.size();
    // The last step reads *first, which needs at least one entry.
    if (count == 0)
        return m_entries.end();
    const key_val* first = m_entries.data();
    while (count > 1) {
        const std::size_t half = count / 2;
        first = code_below(first[half - 1], k->code) ? first + half : first;
        count -= half;
    }
    // One candidate is left; the bool adds 1 when it is still below the wanted code.
    first += code_below(*first, k->code);
    return m_entries.begin() + (first - m_entries.data());
}

// The code only finds the place; the address decides whether it is the key. For a multi-valued key
// this is the first of its entries.
std::vector<key_val>::iterator set::find(const key* k)
{
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), k->code, code_below);
    return at != m_entries.end() && at->key == k ? at : m_entries.end();
}

// The pointer goes into the vector, so an insert may invalidate it.
const key_val* set::find_entry(const key* k) const
{
    const auto at = lower_bound(k);
    return at != m_entries.end() && at->key == k ? &*at : nullptr;
}

// Both branches insert at the sorted place. The order of compare() must keep codes ascending as
// well, since the lookups search the same vector by code alone.
void set::insert(const key_val& e)
{
    if (e.key->is_multi_valued()) {
        const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), e,
            [](const key_val& a, const key_val& b) { return a.compare(b, false) < 0; });
        // An equal value overwrites its entry, so adding a tag twice leaves one.
        if (at != m_entries.end() && at->compare(e, false) == 0)
            *at = e;
        else
            m_entries.insert(at, e);
        return;
    }
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), e.key->code, code_below);
    if (at != m_entries.end() && at->key == e.key)
        at->value = e.value;
    else
        m_entries.insert(at, e);
}

void set::set_int(const key* k, std::int32_t v)
{
    insert(key_val::of_int(k, v));
}

void set::set_real(const key* k, float v)
{
    insert(key_val::of_real(k, v));
}

// A float has 24 significant bits, so counts above 16777216 may be rounded: 16777217 is stored as
// 16777216.
void set::set_u64_as_real(const key* k, std::uint64_t v)
{
    insert(key_val::of_real(k, static_cast<float>(v)));
}

void set::set_pair(const key* k, int first, int second)
{
    insert(key_val::of_pair(k, first, second));
}

void set::set_date(const key* k, te::date_t d)
{
    insert(key_val::of_int(k, d.to_seconds_since_2000()));
}

void set::set_text(const key* k, str::cached text)
{
    insert(key_val::of_text(k, text));
}

// The text is interned first, so the entry does not depend on the caller's string.
void set::set_string(const key* k, const std::string& text)
{
    insert(key_val::of_text(k, str::string_pool::instance().intern(str::text_range(text))));
}

// Like the other getters it treats an empty entry as a missing one. None of them checks the key's
// value_type; the caller has to pick the getter that fits.
std::int32_t set::get_int(const key* k, std::int32_t fallback) const
{
    const key_val* e = find_entry(k);
    return e != nullptr && !e->is_empty() ? e->value.i : fallback;
}

float set::get_real(const key* k, float fallback) const
{
    const key_val* e = find_entry(k);
    return e != nullptr && !e->is_empty() ? e->value.f : fallback;
}

te::date_t set::get_date(const key* k, te::date_t fallback) const
{
    const key_val* e = find_entry(k);
    return e != nullptr && !e->is_empty() ? te::date_t::from_seconds_since_2000(e->value.i) : fallback;
}

const char* set::get_text(const key* k, const char* fallback) const
{
    const key_val* e = find_entry(k);
    return e != nullptr && !e->is_empty() ? e->value.text : fallback;
}

std::pair<int, int> set::get_pair(const key* k, std::pair<int, int> fallback) const
{
    const key_val* e = find_entry(k);
    return e != nullptr && !e->is_empty() ? std::pair{e->pair_first(), e->pair_second()} : fallback;
}

bool set::is_null(const key* k) const
{
    const key_val* e = find_entry(k);
    return e == nullptr || e->is_empty();
}

// Looking up a place takes both coordinates, so one alone is not enough.
bool set::needs_location() const
{
    return is_null(city) && !is_null(latitude) && !is_null(longitude);
}

bool set::has_location() const
{
    return !is_null(prop::latitude) || !is_null(prop::longitude);
}

std::uint64_t set::get_size() const
{
    const float bytes = get_real(prop::size, 0.0f);
    // Written as a negated test so that a NaN also gives 0.
    if (!(bytes > 0.0f))
        return 0;
    constexpr float beyond = 18446744073709551616.0f;  // 2^64
    // Converting a float of 2^64 or more to a 64-bit integer is undefined, hence the cap.
    return bytes >= beyond ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(bytes);
}

set set::find_all(const key* k) const
{
    set result;
    // Entries of one key lie side by side and are copied in order, so push_back leaves the result
    // sorted without insert().
    for (auto at = lower_bound(k); at != m_entries.end() && at->key->code == k->code; ++at) {
        if (at->key == k)
            result.m_entries.push_back(*at);
    }
    return result;
}

std::vector<const char*> set::strings_of(const key* k) const
{
    std::vector<const char*> texts;
    // The temporary set lives until the loop ends; the pointers collected are the entries' text
    // pointers and do not point into it. Meant for text keys only.
    for (const key_val& e : find_all(k))
        texts.push_back(e.value.text);
    return texts;
}

// `out` must hold 64 bytes. Use the returned pointer, as text() does, rather than `out`; a missing
// key gives the empty text.
const char* set::format_value(const key* k, char* out, bool approximate) const
{
    out[0] = '\0';
    const key_val* e = find_entry(k);
    if (e == nullptr)
        return out;
    if (k == dimensions && !e->is_empty())
        if (const char* text = format_true_size(*this, out, approximate))
            return text;
    return e->format(out, 64, approximate, /*compact=*/false);
}

std::string set::text(const key* k, bool approximate) const
{
    if (!k->is_multi_valued()) {
        char buffer[64];
        return format_value(k, buffer, approximate);
    }
    std::vector<const char*> texts = strings_of(k);
    // Sorted ignoring case for display, whatever order the set keeps its entries in.
    std::sort(texts.begin(), texts.end(), [](const char* a, const char* b) { return str::icmp(a, b) < 0; });
    std::vector<std::string> words(texts.begin(), texts.end());
    return str::join(words, " ", /*quote=*/true);
}

// Values of `other` win over those here, except for size, modification date and file name, which
// stay those of this set, and empty entries, which would erase a value. Tags are added to the
// existing ones.
void set::merge(const set& other)
{
    m_entries.reserve(m_entries.size() + other.size());
    for (const key_val& e : other) {
        if (e.key == prop::size || e.key == modified || e.key == file_name || e.is_empty())
            continue;
        insert(e);
    }
}

// Fills `out` from the front and returns how many pairs are valid: 0, 1, or 2 for Created. A
// Created date in July 2019 yields its own pair and ("Year", "2019"), so files can be counted by
// year without a Year entry.
int counted_values_of(const key_val& e, bool skip_empty, value_key_t (&out)[2])
{
    if (!e.key->is_summarised())
        return 0;
    const value_key_t counted = e.value_key();
    if (counted.first == nullptr || (skip_empty && is_blank(counted.second)))
        return 0;
    out[0] = counted;
    if (e.key != created)
        return 1;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits,
                                   year_of(te::date_t::from_seconds_since_2000(e.value.i))).ptr;
    out[1] = {str::string_pool::instance().intern_static(year->name),
              str::string_pool::instance().intern(str::text_range(digits, end))};
    return 2;
}

// The pairs sit in a buffer reused for the next entry, so a visitor must copy what it wants to
// keep.
void set::for_each_counted_value(bool skip_empty,
                                 const std::function<void(const value_key_t&)>& visit) const
{
    value_key_t counted[2];
    for (const key_val& e : m_entries) {
        const int n = counted_values_of(e, skip_empty, counted);
        for (int i = 0; i < n; ++i)
            visit(counted[i]);
    }
}

void set::count_value_words(value_word_counts& counts) const
{
    // A pair not yet in the map starts at zero, so its first visit makes it 1.
    for_each_counted_value(/*skip_empty=*/true, [&counts](const value_key_t& k) { ++counts[k]; });
}

// 0 stands for no year, both for an unset date and for one that to_civil() cannot convert.
int year_of(te::date_t d)
{
    if (d.value() == 0)
        return 0;
    const auto civil = d.to_civil();
    return civil ? civil->year : 0;
}

}  // namespace prop
