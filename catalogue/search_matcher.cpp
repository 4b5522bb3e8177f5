// catalogue/search_matcher.cpp: the related-item tests, the term tests and
// the and/or evaluation with groups.
#include "catalogue/search_matcher.h"

#include "foundation/date.h"
#include "foundation/fold.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace te {
namespace {

constexpr int stack_size = 32;  // depth 0 is the top level; 31 the deepest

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

bool test_text(const prop::set& properties, const str::folded_word& word)
{
    return std::any_of(properties.begin(), properties.end(), [&](const prop::key_val& e) {
        return e.key->type == prop::value_type::text && !word.find_in(e.value.text).is_null();
    });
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

// The entry of exactly `key` when it is not empty (as prop::set's getters
// see it), else null.
const prop::key_val* entry_of(const prop::set& properties, const prop::key* key, std::uint64_t today)
{
    const auto entries = properties.entries_of(key);
    return !entries.empty() && !entries.front().is_empty(today) ? &entries.front() : nullptr;
}

bool test_value(const search_term& term, const prop::key_val& entry)
{
    // A text asked for as it is ("city:Paris", "#holiday"): equal ignoring
    // case, as compare() would find, without its detour.
    if (entry.key->type == prop::value_type::text && !term.less && !term.greater && !term.approximate)
        return str::icmp(entry.value.text, term.value.value.text) == 0;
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

// `word` is the term's text, folded; null when the caller has not folded it.
bool test_term(const search_term& term, const str::folded_word* word, const prop::set& properties,
               file_kind kind, std::int32_t flag, std::uint64_t today)
{
    switch (term.kind) {
    case term_kind::media: return test_media(kind, term.media);
    case term_kind::flag: return flag == term.flag;
    case term_kind::text:
        return word != nullptr ? test_text(properties, *word)
                               : test_text(properties, str::folded_word{str::text_range(term.text)});
    case term_kind::presence: return entry_of(properties, term.value.key, today) != nullptr;
    case term_kind::property:
        return any_entry(properties, term.value.key, today,
                         [&](const prop::key_val& e) { return test_value(term, e); });
    case term_kind::year:
    case term_kind::month:
    case term_kind::within_days:
        return any_entry(properties, term.value.key, today,
                         [&](const prop::key_val& e) { return test_date(term, e, today); });
    }
    return false;
}

struct level {
    bool joins_with_and;  // how the group joins the level around it
    bool value;
};

void combine(bool& into, bool value, bool with_and)
{
    into = with_and ? into && value : into || value;
}

// The day number of the Created value; 0 when it is absent or implausible.
std::uint64_t day_of(const prop::set& properties, std::uint64_t today)
{
    const prop::key_val* created = entry_of(properties, prop::created, today);
    return created ? date_t::from_seconds_since_2000(created->value.i).day_number() : 0;
}

bool same_text(const prop::set& a, const prop::set& b, const prop::key* key)
{
    return a.get_text(key, nullptr) == b.get_text(key, nullptr);
}

bool has_all(const prop::set& properties, std::initializer_list<const prop::key*> keys, std::uint64_t today)
{
    return std::all_of(keys.begin(), keys.end(),
                       [&](const prop::key* k) { return entry_of(properties, k, today) != nullptr; });
}

// The and/or evaluation of `terms` with groups; `words` is empty or holds
// the folded text of each term.
bool evaluate(const prop::set& properties, std::span<const search_term> terms,
              std::span<const str::folded_word> words, file_kind kind, std::int32_t flag,
              std::uint64_t today)
{
    const auto holds = [&](std::size_t i) {
        const str::folded_word* word = words.empty() ? nullptr : &words[i];
        return test_term(terms[i], word, properties, kind, flag, today) == terms[i].positive;
    };
    if (terms.size() == 1)
        return holds(0);
    level stack[stack_size];
    std::fill(std::begin(stack), std::end(stack), level{true, true});
    int depth = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const search_term& term = terms[i];
        const bool with_and = term.join != join_or;
        if (term.open <= 0) {
            // A false level stays false under "and", a true one true under
            // "or": the term cannot change it then and is not tested.
            bool& into = stack[depth].value;
            if (into == with_and)
                combine(into, holds(i), with_and);
        } else {
            const bool v = holds(i);
            for (std::int32_t n = 0; n < term.open && depth < stack_size - 1; ++n)
                stack[++depth] = level{with_and, v};
        }
        for (std::int32_t n = 0; n < term.close && depth > 0; ++n, --depth)
            combine(stack[depth - 1].value, stack[depth].value, stack[depth].joins_with_and);
    }
    return stack[0].value;
}

std::vector<str::folded_word> fold_words(const search_t& q)
{
    std::vector<str::folded_word> words;
    words.reserve(q.terms.size());
    for (const search_term& term : q.terms)
        words.emplace_back(str::text_range(term.text));
    return words;
}

}  // namespace

bool match_terms(const prop::set& properties, std::span<const search_term> terms, file_kind kind,
                 std::int32_t flag, std::uint64_t today)
{
    return evaluate(properties, terms, {}, kind, flag, today);
}

double distance_km(double latitude1, double longitude1, double latitude2, double longitude2)
{
    constexpr double radians = 0.017453292519943295;
    const double phi1 = latitude1 * radians;
    const double phi2 = latitude2 * radians;
    const double half_phi = std::sin((phi1 - phi2) / 2);
    const double half_lambda = std::sin((longitude1 - longitude2) * radians / 2);
    const double h = half_phi * half_phi + std::cos(phi1) * std::cos(phi2) * half_lambda * half_lambda;
    return 12742 * std::asin(std::sqrt(std::min(h, 1.0)));
}

search_matcher::search_matcher(const search_t& q) : search_matcher(q, date_t::now().day_number()) {}

search_matcher::search_matcher(const search_t& q, std::uint64_t today_day)
    : query(&q),
      needs_flags(std::any_of(q.terms.begin(), q.terms.end(),
                              [](const search_term& t) { return t.kind == term_kind::flag; })),
      has_terms(!q.terms.empty()),
      needs_kind(q.has_related()
                 || std::any_of(q.terms.begin(), q.terms.end(),
                                [](const search_term& t) { return t.kind == term_kind::media; })),
      today(today_day),
      words(fold_words(q))
{
}

int search_matcher::relation(const file_path& path, file_kind kind, const prop::set& properties,
                             const image_signature& signature) const
{
    const prop::set& related = related_properties;
    bool found = (path.folder() == query->related_folder && path.name() == query->related_name)
        || (properties.get_size() == related.get_size()
            && str::icmp(path.name(), query->related_name) == 0);
    if (!found && (kind == file_kind::photo || kind == file_kind::video) && !related_signature.is_empty())
        found = signature_is_similar(related_signature, signature);
    const auto both_have = [&](std::initializer_list<const prop::key*> keys) {
        return has_all(properties, keys, today) && has_all(related, keys, today);
    };
    if (!found && both_have({prop::album_artist, prop::title}))
        found = same_text(properties, related, prop::album_artist) && same_text(properties, related, prop::title);
    if (!found && both_have({prop::camera, prop::file_name, prop::created}))
        found = same_text(properties, related, prop::camera) && same_text(properties, related, prop::file_name)
            && day_of(properties, today) == day_of(related, today);
    if (found)
        return match_related;
    const bool near = properties.has_location() && related.has_location()
        && distance_km(properties.get_real(prop::latitude, 0), properties.get_real(prop::longitude, 0),
                       related.get_real(prop::latitude, 0), related.get_real(prop::longitude, 0))
            < near_distance_km;
    if (!near)
        return match_none;
    const bool same_day = day_of(related, today) != 0 && day_of(properties, today) == day_of(related, today);
    return same_day ? match_near_same_day : match_near;
}

int search_matcher::match(const file_path& path, const prop::set& properties,
                          const image_signature& signature, const std::int32_t* flag) const
{
    // Without a related item or a file-kind term, nothing reads the kind.
    const file_kind kind = needs_kind ? file_type::find(path.name()).kind : file_kind::other;
    int result = match_plain;
    if (needs_kind && query->has_related()) {
        result = relation(path, kind, properties, signature);
        if (result == match_none)
            return match_none;
    }
    const std::int32_t state = flag ? *flag : flag_none;
    return evaluate(properties, query->terms, words, kind, state, today) ? result : match_none;
}

}  // namespace te
