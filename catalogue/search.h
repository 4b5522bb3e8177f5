// catalogue/search.h: `te::search_t`, a parsed search query.
//
// Everything the item grid shows answers one query: the folders it lists
// (selectors), an optional related item, and the terms that listed items
// must match. A query is made from typed text (parse, which never fails),
// written back as text (text, made to parse back into an equal query), and
// derived from another query by the navigation operations (the broader
// query, the next period, a text typed relative to the current query).
// compare() is a total order; 0 means equal.
//
// Queries are plain values: copied freely and handed to worker threads by
// copy. Parsing may run on any thread once the property keyword map is built
// (it is built thread-safe on first use).
#pragma once

#include "catalogue/search_term.h"
#include "foundation/file_path.h"
#include "foundation/item_selector.h"
#include "foundation/string_pool.h"

#include <string>
#include <string_view>
#include <vector>

namespace te {

struct search_t {
    std::vector<item_selector> selectors;
    folder_path related_folder;  // empty when the query has no related item
    str::cached related_name;    // empty when the query has no related item
    std::vector<search_term> terms;

    // The query of `text`: an existing folder (a text starting with '/' or
    // "~/") is one selector; otherwise each token becomes a selector (an
    // existing folder), the related item ("related:PATH"), a term, or is
    // dropped. Never fails; only running out of memory throws.
    [[nodiscard]] static search_t parse(std::string_view text);

    // The text form: a lone selector as its bare folder text; otherwise the
    // selectors (quoted when needed), "related:PATH" and the terms, separated
    // by blanks.
    [[nodiscard]] std::string text() const;

    // Append a plain year (kind year) or month (1-12, kind month) term on
    // Created and return this query.
    search_t& add_year(int year);
    search_t& add_month(int month);

    // Append a term that finds items with `value` (a property term), or,
    // for an empty value, items that have its key (a presence term), and
    // return this query.
    search_t& add_property(const prop::key_val& value);

    // Append a term that finds items without key `k` and return this query.
    search_t& add_without(const prop::key* k);

    // Makes the first media-class term (kind media), or when there is none
    // a new term at the end, the positive term "@media" (photos, videos and
    // audio files) with no key, value or text; a replaced term keeps its
    // joins and parentheses. Returns this query.
    search_t& set_media_filter();

    // True when a related folder or name is set.
    [[nodiscard]] bool has_related() const;

    // The query that `text`, typed while this query is shown, leads to:
    // "**" makes the first selector recursive, ".." is parent(), "*.ext"
    // replaces the first selector's wildcard; anything else is parse(text).
    [[nodiscard]] search_t parse_relative(std::string_view text) const;

    // The broader query: the related item's folder; or the query without
    // its file-kind terms; or, for a date query without folders, the
    // enclosing period (day -> month, month -> year, year -> no date); or the
    // parent folder of a lone folder ("/" gives the empty query); or the
    // folders without the terms.
    [[nodiscard]] search_t parent() const;

    // Steps the date of this query one period forward or back (a year, a
    // month with the year carried, or a day) and returns it. A query without
    // a plain year or a day term is left unchanged.
    search_t& next_period(bool forward);

    // True when some term is a date term (search_term::is_date_term).
    [[nodiscard]] bool has_date() const;

    // Removes every date term, keeping the order of the rest.
    void remove_date_terms();

    // Total order: selectors (count, folder bytes, recursion, wildcard), the
    // related item, then the terms (count, search_term::compare). Negative,
    // 0 (equal) or positive.
    [[nodiscard]] int compare(const search_t& other) const;
};

}  // namespace te
