/*
 * Passes an item's fields to the matching calls of search_matcher.h and returns their verdict,
 * leaving the item unchanged.
 */
#include "catalogue/item_matching.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/search_matcher.h"

namespace te {

int match_item(const search_matcher& matcher, const file_item& item, match_memo* memo)
{
    // The matcher takes the flag by pointer; null tells it that the query tests no flags.
    const std::int32_t flag = item.flag;
    return matcher.match(item.path(), item.properties, item.signature, matcher.needs_flags ? &flag : nullptr, memo);
}

bool match_folder(const search_matcher& matcher, const folder_item& folder)
{
    if (!matcher.has_terms)
        return true;
    prop::set named;
    named.set_text(prop::file_name, folder.name);
    return match_terms(named, matcher.query->terms, file_kind::folder, folder.flag, matcher.today);
}

}  // namespace te
