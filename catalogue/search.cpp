// catalogue/search.cpp: the query value: its text form, builders and order.
#include "catalogue/search.h"

#include "foundation/natural_order.h"

#include <algorithm>
#include <cstring>

namespace te {
namespace {

search_t& add_date_part(search_t& query, term_kind kind, int number)
{
    search_term term;
    term.kind = kind;
    term.value = prop::key_val(prop::created);
    term.number = number;
    query.terms.push_back(std::move(term));
    return query;
}

template <class T>
int order(T a, T b)
{
    // Gives -1, 0 or 1: order(3, 5) is 0 - 1 = -1. Unlike a subtraction it also works for unsigned
    // sizes, where 3 - 5 would wrap round.
    return (b < a) - (a < b);
}

// Wildcards: the same pointer is equal, a present one sorts before a missing
// one, otherwise natural order with a leading "the" skipped.
int compare_wildcards(str::cached wildcard_a, str::cached wildcard_b)
{
    if (wildcard_a == wildcard_b)
        return 0;
    if (wildcard_a.empty() || wildcard_b.empty())
        return wildcard_a.empty() ? 1 : -1;
    const char* a = wildcard_a.c_str();
    const char* b = wildcard_b.c_str();
    // Skips four characters: "the" and the one after it.
    if (str::starts_with_the(a))
        a += 4;
    if (str::starts_with_the(b))
        b += 4;
    return str::natural_compare(a, b);
}

// Folders compare byte for byte: selectors of "/Photos" and "/photos" name
// two folders.
int compare_selectors(const item_selector& a, const item_selector& b)
{
    // strcmp promises only the sign of its result, so order() against 0 brings it to -1, 0 or 1.
    if (const int folder = order(std::strcmp(a.folder.c_str(), b.folder.c_str()), 0))
        return folder;
    // For the same folder, the selector without subfolders sorts first.
    if (a.recursive != b.recursive)
        return a.recursive ? 1 : -1;
    return compare_wildcards(a.wildcard, b.wildcard);
}

}  // namespace

search_t& search_t::add_year(int year)
{
    return add_date_part(*this, term_kind::year, year);
}

search_t& search_t::add_month(int month)
{
    return add_date_part(*this, term_kind::month, month);
}

search_t& search_t::add_property(const prop::key_val& value)
{
    search_term term;
    // An empty value still names a key, so the term asks whether an item has that key at all
    // instead of comparing values.
    term.kind = value.is_empty() ? term_kind::presence : term_kind::property;
    term.value = value;
    terms.push_back(std::move(term));
    return *this;
}

search_t& search_t::add_without(const prop::key* k)
{
    search_term term;
    term.kind = term_kind::presence;
    // A presence term turned negative: it matches the items that lack the key.
    term.positive = false;
    term.value = prop::key_val(k);
    terms.push_back(std::move(term));
    return *this;
}

search_t& search_t::set_media_filter()
{
    // Only the first media term is rewritten; later ones stay in the query as they are.
    auto found =
        std::find_if(terms.begin(), terms.end(), [](const search_term& t) { return t.kind == term_kind::media; });
    // Inserting may move the vector's storage and invalidates the end iterator, so `found` is
    // taken from what insert() returns.
    if (found == terms.end())
        found = terms.insert(terms.end(), search_term{});
    // Its place among the joins and parentheses stays.
    found->kind = term_kind::media;
    // The reused term may have been negative or carried a value, text, number or flag of its own.
    // Each is reset, so that the outcome is the same whether the term was found or just added; the
    // joins and parentheses are left out on purpose.
    found->positive = true;
    found->media = file_kind::media;
    found->value = prop::key_val(prop::null);
    found->text.clear();
    found->number = 0;
    found->flag = flag_none;
    return *this;
}

bool search_t::has_related() const
{
    return !related_folder.is_empty() || !related_name.empty();
}

std::string search_t::text() const
{
    // A lone folder is written without quotes, even when its name has blanks, because parse()
    // tries a text that starts like a path as one whole folder. As soon as a term or a second
    // selector joins it, the text is read token by token and the folder goes through
    // quote_search_text below.
    if (selectors.size() == 1 && !has_related() && terms.empty())
        return selectors.front().str();
    std::string out;
    for (const item_selector& selector : selectors) {
        if (!out.empty())
            out += ' ';
        out += quote_search_text(selector.str());
    }
    if (has_related()) {
        if (!out.empty())
            out += ' ';
        // Folder and name are joined into one path and quoted as a whole, so blanks in either stay
        // within the one token.
        out += "related:";
        out += quote_search_text(file_path(related_folder, related_name.c_str()).str());
    }
    // No blank is added here, unlike above: append_text gets the whole text so far and sets its
    // term off from it.
    for (const search_term& term : terms)
        term.append_text(out);
    return out;
}

int search_t::compare(const search_t& other) const
{
    // Counts are compared before contents, so a query with one selector sorts before one with two
    // whatever their folders. It also lets the loop below use one index for both vectors.
    if (const int count = order(selectors.size(), other.selectors.size()))
        return count;
    for (std::size_t i = 0; i < selectors.size(); ++i)
        if (const int selector = compare_selectors(selectors[i], other.selectors[i]))
            return selector;
    const int related = file_path::compare(file_path(related_folder, related_name.c_str()),
                                           file_path(other.related_folder, other.related_name.c_str()));
    if (related)
        return related;
    if (const int count = order(terms.size(), other.terms.size()))
        return count;
    // Terms are compared place by place: two queries with the same terms in a different order are
    // not equal.
    for (std::size_t i = 0; i < terms.size(); ++i)
        if (const int term = terms[i].compare(other.terms[i]))
            return term;
    return 0;
}

}  // namespace te
