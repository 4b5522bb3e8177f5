// metadata/tag_list.cpp: splitting, merging and cleaning tag lists.
#include "metadata/tag_list.h"

#include "foundation/words.h"

#include <algorithm>
#include <set>

namespace te {
namespace {

// Splits, merges and cleans lists of interned tags. Equality comes from one case-insensitive
// ordering, shared by removal, sorting and cleaning through the set type built on it. Sorting and
// cleaning collect into such a set and then overwrite the list from it, which orders it and drops
// duplicates in one go.
struct tag_less {
    bool operator()(const char* a, const char* b) const { return str::icmp(a, b) < 0; }
};

// The distinct texts (the first of equal ones) in case-insensitive order.
using tag_set = std::set<str::cached, tag_less>;

void assign_sorted(tag_list& tags, const tag_set& distinct)
{
    tags.assign(distinct.begin(), distinct.end());
}

}  // namespace

tag_list split_tags(const std::string& text)
{
    tag_list tags;
    intern_all(tags, str::split(str::text_range(text), str::is_list_separator));
    return tags;
}

void intern_all(tag_list& tags, const std::vector<str::text_range>& ranges)
{
    tags.reserve(tags.size() + ranges.size());
    for (const str::text_range& r : ranges)
        tags.push_back(str::string_pool::instance().intern(r));
}

void remove_tags(tag_list& tags, const tag_list& removed)
{
    const tag_set unwanted(removed.begin(), removed.end());
    std::erase_if(tags, [&unwanted](str::cached t) { return unwanted.contains(t); });
}

void append_tags(tag_list& tags, const tag_list& added)
{
    // The two lists must be different objects, since a vector cannot insert a range of its own
    // elements.
    tags.insert(tags.end(), added.begin(), added.end());
}

void sort_unique_tags(tag_list& tags)
{
    tag_set distinct;
    for (str::cached t : tags) {
        // Inserting leaves an equal element in place, so "Rock" followed by "rock" keeps "Rock".
        if (!str::is_empty(t))
            distinct.insert(t);
    }
    assign_sorted(tags, distinct);
}

void clean_tags(tag_list& tags)
{
    tag_set distinct;
    for (str::cached t : tags) {
        str::text_range r = str::trim(str::text_range(t));
        // Only one ';' goes, after the trim: ";;a" becomes ";a", and a lone ";" becomes empty and
        // is dropped below.
        if (r.begin != r.end && *r.begin == ';')
            ++r.begin;
        if (r.begin != r.end)
            distinct.insert(str::string_pool::instance().intern(r));
    }
    assign_sorted(tags, distinct);
}

}  // namespace te
