// commands/tag_words.h: the words of the tag dialog. What the user typed is
// read as tags to add and tags to remove; the dialog offers the most used
// tags of the index (recent ones first of all, favourites never) and the
// tags the selected files carry. Pure functions, any thread.
//
// The typed text: words end at a blank, tab, line break, comma or semicolon
// outside quotes; a run in double or single quotes belongs to one word, and
// a word wholly in quotes loses them. A word whose first character is '-'
// names a tag to remove (the rest of the word; "-" alone the empty tag);
// every other word a tag to add. Case is kept.
#pragma once

#include "foundation/string_pool.h"
#include "foundation/text.h"
#include "shell/recent_state.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace te {

class item_set;

// The most words a list of the dialog offers.
inline constexpr std::size_t offered_tags = 32;

struct tag_words {
    std::vector<std::string> add;     // in typed order
    std::vector<std::string> remove;  // in typed order
};

// The tags `text` asks to add and to remove.
tag_words parse_tag_text(const std::string& text);

// Why `text` cannot be read as tags, in words for the dialog: a quote left
// open (it would swallow the rest of the text into one tag). Empty when the
// text reads well.
std::string tag_text_error(const std::string& text);

// The words of a list of favourite tags, in order (split as typed text is).
std::vector<std::string> favourite_tags(const std::string& text);

// Of `counts`, the offered_tags texts with the highest counts (equal counts
// in no set order), in case-insensitive alphabetical order (str::icmp).
std::vector<std::string> top_tags(const recent_weights& counts);

// The tags offered as "Common Tags": the index's tag counts `indexed`
// (item_index_state::value_counts_of; texts equal but for case counted as
// one, empty texts left out), plus 1,000,000 for each entry of `recent` (so
// recent tags rank first, often used ones before the others), without any
// of `favourites` (case ignored), by top_tags.
std::vector<std::string> common_tags(const std::unordered_map<str::cached, int>& indexed,
                                     const recent_state<std::string>& recent,
                                     const std::vector<std::string>& favourites);

// The tags offered as "Removable Tags": every Tag value of the files of
// `selected` (folders not looked at), counted per file, by top_tags.
std::vector<std::string> removable_tags(const item_set& selected);

}  // namespace te
