// metadata/tag_list.h: operations on lists of tags.
//
// A tag list is a vector of interned texts (str::cached). Tags compare
// case-insensitively (str::icmp) everywhere here. The writers of file
// metadata merge a file's present tags with an edit by remove_tags,
// append_tags, sort_unique_tags and clean_tags, in that order. Pure
// functions, any thread.
#pragma once

#include <string>
#include <vector>

#include "foundation/string_pool.h"

namespace te {

using tag_list = std::vector<str::cached>;

// The words of `text` (separated by blanks, tabs, line breaks, ',' and
// ';'; a quoted run stays one word without its quotes), interned.
tag_list split_tags(const std::string& text);

// Appends the interned copy of every range to `tags` (the shared empty
// text for an empty range).
void intern_all(tag_list& tags, const std::vector<str::text_range>& ranges);

// Removes every element equal to one of `removed`, keeping the order of
// the others.
void remove_tags(tag_list& tags, const tag_list& removed);

// Appends `added` at the end, in order (duplicates allowed).
void append_tags(tag_list& tags, const tag_list& added);

// Replaces `tags` by its distinct elements in ascending case-insensitive
// order; of equal elements the first stays; the empty text is dropped.
void sort_unique_tags(tag_list& tags);

// Like sort_unique_tags, but each element is first trimmed of white space
// and NUL bytes and loses one leading ';'; what trims to nothing is dropped.
void clean_tags(tag_list& tags);

}  // namespace te
