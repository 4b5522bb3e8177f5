// catalogue/search_matcher.cpp: the related-item tests and the and/or
// evaluation of the prepared terms with groups.
#include "catalogue/search_matcher.h"

#include "catalogue/match_memo.h"
#include "foundation/date.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace te {
namespace {

constexpr int stack_size = 32;  // depth 0 is the top level; 31 the deepest

struct level {
    bool joins_with_and;  // how the group joins the level around it
    bool value;
    bool decides;  // false: the level around it is settled, so this level's value is not needed
};

void combine(bool& into, bool value, bool with_and)
{
    into = with_and ? into && value : into || value;
}

// A run of terms of a query: one term, or the terms of one group.
struct term_group {
    std::uint32_t begin;
    std::uint32_t end;
    bool inner_or;
    bool joins_or;  // how it joins the clause before it
};

// The terms of `tests` as groups; none when a group holds another, joins
// its terms both ways or is left open.
std::optional<std::vector<term_group>> term_groups(std::span<const term_test> tests)
{
    std::vector<term_group> groups;
    bool in_group = false;
    bool inner_join_known = false;
    for (std::uint32_t i = 0; i < tests.size(); ++i) {
        const search_term& term = *tests[i].term;
        const bool joins_or = term.join == join_or;
        if (term.open > 1 || term.close > 1 || (term.open > 0 && in_group))
            return std::nullopt;
        if (in_group) {
            term_group& g = groups.back();
            if (inner_join_known && g.inner_or != joins_or)
                return std::nullopt;
            g.inner_or = joins_or;
            inner_join_known = true;
            ++g.end;
        } else {
            groups.push_back(term_group{i, i + 1, false, joins_or});
            in_group = term.open > 0;
            inner_join_known = false;
        }
        if (term.close > 0)  // a closing outside a group is ignored
            in_group = false;
    }
    if (in_group)
        return std::nullopt;
    return groups;
}

// The clauses of `groups` (joined by "or" when `joined_by_or`), their terms
// copied from `tests` to `ordered` clause by clause: a single term or a
// group joined inside as the clauses are joined goes into the first one.
std::vector<test_clause> clauses_of(const std::vector<term_group>& groups, std::span<const term_test> tests,
                                    bool joined_by_or, std::vector<term_test>& ordered)
{
    const auto merges = [&](const term_group& g) { return g.end - g.begin == 1 || g.inner_or == joined_by_or; };
    std::vector<test_clause> clauses;
    const auto add_clause = [&](bool inner_or) {
        clauses.push_back(test_clause{static_cast<std::uint32_t>(ordered.size()),
                                      static_cast<std::uint32_t>(ordered.size()), inner_or, 0});
    };
    const auto append = [&](const term_group& g) {
        ordered.insert(ordered.end(), tests.begin() + g.begin, tests.begin() + g.end);
        clauses.back().end = static_cast<std::uint32_t>(ordered.size());
    };
    add_clause(joined_by_or);
    for (const term_group& g : groups)
        if (merges(g))
            append(g);
    for (const term_group& g : groups) {
        if (merges(g))
            continue;
        add_clause(g.inner_or);
        append(g);
    }
    if (clauses.front().begin == clauses.front().end)
        clauses.erase(clauses.begin());
    return clauses;
}

// The query as clauses, when it has that shape: each clause a single term
// or one group of terms without groups inside, the terms of a group joined
// only by "and" or only by "or", and the clauses joined only by "and" or
// only by "or" (a first clause's "or" would make it count for nothing, and
// a group left open drops its value: such lists are not clauses). Clauses
// whose terms join as the clauses do are one clause (a and (b and c) is
// a and b and c). Fills `ordered` with copies of the terms clause by
// clause, each clause's terms cheapest first, and returns the clauses
// ordered by their dearest term (in query order where those cost the same:
// a user's first group is as likely as any to decide), with `joined_by_or`
// telling how they are joined; empty for any other list.
std::vector<test_clause> flat_clauses(std::span<const term_test> tests, std::vector<term_test>& ordered,
                                      bool& joined_by_or)
{
    joined_by_or = false;
    ordered.clear();
    if (tests.size() < 2)
        return {};
    const std::optional<std::vector<term_group>> found = term_groups(tests);
    if (!found)
        return {};
    const std::vector<term_group>& groups = *found;
    const auto or_joins = std::count_if(groups.begin() + 1, groups.end(), [](const term_group& g) { return g.joins_or; });
    if (groups.size() < 2 || groups[0].joins_or
        || (or_joins != 0 && static_cast<std::size_t>(or_joins) != groups.size() - 1))
        return {};
    joined_by_or = or_joins != 0;
    std::vector<test_clause> clauses = clauses_of(groups, tests, joined_by_or, ordered);
    const auto cheaper = [](const term_test& a, const term_test& b) { return a.cost() < b.cost(); };
    for (test_clause& c : clauses) {
        std::stable_sort(ordered.begin() + c.begin, ordered.begin() + c.end, cheaper);
        c.cost = ordered[c.end - 1].cost();
    }
    std::stable_sort(clauses.begin(), clauses.end(),
                     [](const test_clause& a, const test_clause& b) { return a.cost < b.cost; });
    return clauses;
}

// The and/or evaluation of `tests` with groups, left to right. A term is
// tested only when its result can change its level: not after a failure
// under "and" or a success under "or", and not inside a group whose
// enclosing level is already settled for the group's join.
bool evaluate_groups(std::span<const term_test> tests, item_view& item)
{
    level stack[stack_size];  // an entry is written when its group opens
    stack[0] = level{true, true, true};
    int depth = 0;
    for (const term_test& test : tests) {
        const search_term& term = *test.term;
        const bool with_and = term.join != join_or;
        level& here = stack[depth];
        const bool changes_here = here.decides && here.value == with_and;
        if (term.open <= 0) {
            if (changes_here)
                combine(here.value, test.passes(item), with_and);
        } else {
            // Openings beyond the deepest level are ignored, and so is the
            // term's result then.
            const bool opens = depth < stack_size - 1;
            const bool v = opens && changes_here && test.passes(item);
            for (std::int32_t n = 0; n < term.open && depth < stack_size - 1; ++n)
                stack[++depth] = level{with_and, v, changes_here};
        }
        for (std::int32_t n = 0; n < term.close && depth > 0; ++n, --depth)
            combine(stack[depth - 1].value, stack[depth].value, stack[depth].joins_with_and);
    }
    return stack[0].value;
}

// The value of one clause of flat_clauses.
bool clause_holds(const term_test* first, const term_test* last, bool joined_by_or, item_view& item)
{
    for (; first != last; ++first)
        if (first->passes(item) == joined_by_or)
            return joined_by_or;
    return !joined_by_or;
}

// The and/or evaluation of `tests`: by the clauses of flat_clauses over
// `ordered` when the query has them, else left to right with groups.
__attribute__((always_inline)) inline bool evaluate(std::span<const term_test> tests,
                                                    std::span<const term_test> ordered,
                                                    std::span<const test_clause> clauses, bool joined_by_or,
                                                    item_view& item)
{
    if (tests.size() == 1)
        return tests[0].passes(item);
    if (clauses.empty())
        return evaluate_groups(tests, item);
    const term_test* terms = ordered.data();
    for (const test_clause& c : clauses)
        if (clause_holds(terms + c.begin, terms + c.end, c.joined_by_or, item) == joined_by_or)
            return joined_by_or;
    return !joined_by_or;
}

std::vector<term_test> prepare(std::span<const search_term> terms)
{
    std::vector<term_test> tests;
    tests.reserve(terms.size());
    for (const search_term& term : terms)
        tests.emplace_back(term);
    return tests;
}

std::uint64_t next_matcher_id()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The day number of the Created value; 0 when it is absent or implausible.
std::uint64_t day_of(const prop::set& properties, std::uint64_t today)
{
    const prop::key_val* created = first_entry(properties, prop::created, today);
    return created ? date_t::from_seconds_since_2000(created->value.i).day_number() : 0;
}

bool same_text(const prop::set& a, const prop::set& b, const prop::key* key)
{
    return a.get_text(key, nullptr) == b.get_text(key, nullptr);
}

bool has_all(const prop::set& properties, std::initializer_list<const prop::key*> keys, std::uint64_t today)
{
    return std::all_of(keys.begin(), keys.end(),
                       [&](const prop::key* k) { return first_entry(properties, k, today) != nullptr; });
}

}  // namespace

bool match_terms(const prop::set& properties, std::span<const search_term> terms, file_kind kind,
                 std::int32_t flag, std::uint64_t today)
{
    const std::vector<term_test> tests = prepare(terms);
    bool joined_by_or = false;
    std::vector<term_test> ordered;
    const std::vector<test_clause> clauses = flat_clauses(tests, ordered, joined_by_or);
    item_view item{properties, nullptr, flag, today, nullptr, kind, true};
    return evaluate(tests, ordered, clauses, joined_by_or, item);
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
      has_related_item(q.has_related()),
      needs_kind(q.has_related()
                 || std::any_of(q.terms.begin(), q.terms.end(),
                                [](const search_term& t) { return t.kind == term_kind::media; })),
      today(today_day),
      id(next_matcher_id()),
      tests(prepare(q.terms))
{
    for (term_test& test : tests)
        if (test.op == test_op::word && memo_words < match_memo::max_words)
            test.memo_slot = memo_words++;
    clauses = flat_clauses(tests, ordered, plain_or);
    lone_word = tests.size() == 1 && tests.front().op == test_op::word && !has_related_item;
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

// Runs for every item; inlined into both callers, as is evaluate, because
// a call costs a measurable share of a one-term match.
__attribute__((always_inline)) inline int search_matcher::match(item_view& item, const file_path& path,
                                                                const image_signature& signature) const
{
    int result = match_plain;
    if (has_related_item) {
        result = relation(path, item.file_kind_of(), item.properties, signature);
        if (result == match_none)
            return match_none;
    }
    if (item.memo != nullptr && memo_words != 0)
        item.memo->serve(id, memo_words);
    return evaluate(tests, ordered, clauses, plain_or, item) ? result : match_none;
}

// A query of one word is the commonest search there is, and needs neither
// the file's kind, nor its flag, nor the and/or evaluation: it skips
// filling an item_view and the calls through holds(). The public match
// calls only pick this or match_item, so that neither path pays for the
// other's frame. Both ways out are tail calls, so this sets up no frame
// either: the memo is made to serve this matcher out of line, once a walk.
inline int search_matcher::match_lone_word(const prop::set& properties, match_memo* memo) const
{
    static_assert(match_none == 0 && match_plain == 1, "word_passes gives 1 or 0");
    if (memo != nullptr && !memo->serves(id, memo_words))
        return serve_and_match_lone_word(properties, *memo);
    return tests.front().word_passes(properties, memo);
}

int search_matcher::serve_and_match_lone_word(const prop::set& properties, match_memo& memo) const
{
    memo.serve(id, memo_words);
    return tests.front().word_passes(properties, &memo);
}

int search_matcher::match_item(const file_path& path, const prop::set& properties,
                               const image_signature& signature, const std::int32_t* flag, match_memo* memo) const
{
    item_view item{properties, path.name().c_str(), flag ? *flag : flag_none, today, memo};
    return match(item, path, signature);
}

int search_matcher::match_item(const file_path& path, file_kind kind, const prop::set& properties,
                               const image_signature& signature, const std::int32_t* flag, match_memo* memo) const
{
    item_view item{properties, nullptr, flag ? *flag : flag_none, today, memo, kind, true};
    return match(item, path, signature);
}

int search_matcher::match(const file_path& path, const prop::set& properties,
                          const image_signature& signature, const std::int32_t* flag, match_memo* memo) const
{
    if (lone_word)
        return match_lone_word(properties, memo);
    return match_item(path, properties, signature, flag, memo);
}

int search_matcher::match(const file_path& path, file_kind kind, const prop::set& properties,
                          const image_signature& signature, const std::int32_t* flag, match_memo* memo) const
{
    if (lone_word)
        return match_lone_word(properties, memo);
    return match_item(path, kind, properties, signature, flag, memo);
}

}  // namespace te
