// catalogue/item_matching.h: tests file and folder items against a prepared
// query (search_matcher.h) as the item queries do. Reads the items only;
// the caller keeps them from changing meanwhile.
#pragma once

namespace te {

class file_item;
class folder_item;
class match_memo;
struct search_matcher;

// The matcher's result for the file: its path, properties and signature,
// and its flag when the query tests flags; 0 when it does not match.
// `memo` is the calling thread's memo for a run over many items, or null.
[[nodiscard]] int match_item(const search_matcher& matcher, const file_item& item, match_memo* memo = nullptr);

// True when the folder passes the query's terms (always when it has none):
// the terms are tested on a set holding only FileName (the folder's name)
// with the folder kind and the folder's flag.
[[nodiscard]] bool match_folder(const search_matcher& matcher, const folder_item& folder);

}  // namespace te
