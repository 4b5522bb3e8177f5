// catalogue/search_navigation.cpp: queries derived from other queries: the
// text typed relative to the current query, the broader query and the next
// or previous period of a date query.
#include "catalogue/search.h"

#include "foundation/date.h"

#include <algorithm>
#include <limits>

namespace te {
namespace {

// The last plain term of `kind`, or null.
const search_term* last_plain(const std::vector<search_term>& terms, term_kind kind)
{
    // Searching from the back makes the latest typed term win. The pointer refers into `terms`, so
    // it is good only until that vector is changed.
    const auto found = std::find_if(terms.rbegin(), terms.rend(), [&](const search_term& t) {
        return t.kind == kind && t.is_plain();
    });
    return found != terms.rend() ? &*found : nullptr;
}

const search_term* first_date_term(const std::vector<search_term>& terms)
{
    const auto found = std::find_if(terms.begin(), terms.end(),
                                    [](const search_term& t) { return t.is_date_term(); });
    return found != terms.end() ? &*found : nullptr;
}

// A copy of `query` with its selectors replaced by one.
search_t with_selector(const search_t& query, const item_selector& selector)
{
    // The terms stay as they are; any further selectors of the query are dropped, since assign
    // leaves exactly one.
    search_t copy = query;
    copy.selectors.assign(1, selector);
    return copy;
}

item_selector folder_selector(folder_path folder)
{
    item_selector selector;
    selector.folder = folder;
    return selector;
}

bool is_all_files(str::cached wildcard)
{
    return wildcard.empty() || str::icmp(wildcard, "*.*") == 0;
}

// The date query one period wider: a month and year lead to the year, a
// day leads to its month, a year to no date.
search_t wider_period(const search_t& query)
{
    // The dates are stripped from the copy only, so the pointers below, taken from `query`, stay
    // valid while the copy is rebuilt.
    search_t copy = query;
    copy.remove_date_terms();
    const search_term* month = last_plain(query.terms, term_kind::month);
    const search_term* year = last_plain(query.terms, term_kind::year);
    if (month && year)
        return copy.add_year(year->number);
    // Only the first date held as a property value counts: 14 July 2019 gives the year 2019 and
    // the month 7. An invalid one ends the loop, and like a lone year it leaves the copy without a
    // date.
    for (const search_term& term : query.terms) {
        if (term.kind != term_kind::property || !term.is_date_term())
            continue;
        const date_t day = date_t::from_seconds_since_2000(term.value.value.i);
        const auto civil = day.is_valid() ? day.to_civil() : std::nullopt;
        if (civil)
            return copy.add_year(civil->year).add_month(civil->month);
        break;
    }
    return copy;
}

}  // namespace

search_t search_t::parse_relative(std::string_view text) const
{
    if (!selectors.empty() && text == "**") {
        item_selector selector = selectors.front();
        selector.recursive = true;
        return with_selector(*this, selector);
    }
    if (text == "..")
        return parent();
    // Only the first selector's wildcard changes, so "*.jpg" keeps its folder and its recursive
    // setting. Without a selector the text is parsed as a new query.
    if (!selectors.empty() && text.starts_with("*.")) {
        item_selector selector = selectors.front();
        selector.wildcard = str::string_pool::instance().intern(str::text_range(text));
        return with_selector(*this, selector);
    }
    return parse(text);
}

// Each call undoes one narrowing, and the order of the tests decides which: related item, media
// terms, date (when there is no folder), remaining terms, then the folder itself.
search_t search_t::parent() const
{
    if (has_related()) {
        search_t folder;
        folder.selectors.push_back(folder_selector(related_folder));
        return folder;
    }
    const auto is_media = [](const search_term& t) { return t.kind == term_kind::media; };
    if (std::any_of(terms.begin(), terms.end(), is_media)) {
        search_t copy = *this;
        std::erase_if(copy.terms, is_media);
        return copy;
    }
    if (selectors.empty())
        return has_date() ? wider_period(*this) : *this;
    if (!terms.empty()) {
        search_t copy = *this;
        copy.terms.clear();
        return copy;
    }
    const item_selector& first = selectors.front();
    if (first.folder.str() == "/")
        return search_t{};
    // A recursive or filtered selector first widens to its own plain folder: "/a/b" with "*.jpg"
    // gives "/a/b", and the next call gives "/a". The root has already returned an empty query,
    // whatever its wildcard.
    const bool whole_folder = !first.recursive && is_all_files(first.wildcard);
    search_t up;
    up.selectors.push_back(folder_selector(whole_folder ? first.folder.parent() : first.folder));
    return up;
}

// Changes this query in place, unlike parent(), which returns a new one.
search_t& search_t::next_period(bool forward)
{
    const int step = forward ? 1 : -1;
    const search_term* month = last_plain(terms, term_kind::month);
    const search_term* year = last_plain(terms, term_kind::year);
    if (year && !month) {
        // Computed before remove_date_terms(), which erases from `terms` and may leave `year`
        // dangling; the month branch copies into `y` and `m` for the same reason.
        const int next = year->number + step;
        remove_date_terms();
        return add_year(next);
    }
    if (year) {
        int y = year->number;
        // Clamping before the step keeps `m` within 0 to 13, so one carry is enough: December 2019
        // forward is 13, which becomes January 2020.
        int m = std::clamp(month->number, 1, 12) + step;
        if (m == 13) {
            m = 1;
            ++y;
        } else if (m == 0) {
            m = 12;
            --y;
        }
        remove_date_terms();
        return add_year(y).add_month(m);
    }
    const search_term* first = first_date_term(terms);
    if (first && first->kind == term_kind::property) {
        // `first` is a pointer to const, so its index is used to reach the same term for writing.
        search_term& day = terms[std::size_t(first - terms.data())];
        // One day is 86,400 seconds. The sum is made in 64 bits and then clamped, so a date at the
        // end of the 32-bit range stays there instead of overflowing.
        const std::int64_t moved = std::int64_t(day.value.value.i) + step * 86'400;
        day.value.value.i = std::int32_t(std::clamp<std::int64_t>(
            moved, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
    return *this;
}

bool search_t::has_date() const
{
    return first_date_term(terms) != nullptr;
}

void search_t::remove_date_terms()
{
    std::erase_if(terms, [](const search_term& t) { return t.is_date_term(); });
}

}  // namespace te
