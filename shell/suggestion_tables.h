// shell/suggestion_tables.h: what the search box's suggestions are looked
// up in: weighted folders, property values and words, each with a count of
// how often it occurs, kept in order of count (highest first) so that a
// look-up can stop once it has enough lines.
//
// Table order is the order the suggestion lines are listed in: the
// highest count first, equal counts by their text (str::icmp, then
// bytes), so that a look-up that has found its 25 lines may stop.
//
// The index's share (values, words, the indexed folders' counts) is
// costly to count, so it is made on a worker and only after the item index
// changed (item_index_state::generation); the folder table joins it with
// the root locations of the moment. Both are immutable once made and are
// handed between threads by shared pointer. Texts are interned (they live
// for the process), so entries are plain pointers.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/text.h"
#include "shell/root_folders.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace te {

class item_index_state;

struct weighted_folder {
    folder_path folder;
    std::int32_t count = 0;
    std::uint64_t characters = 0;  // folded_characters of the folder's text
};

struct weighted_value {
    const char* key = nullptr;    // the property name ("Tag", "Year", ...), interned
    const char* value = nullptr;  // its value text, interned, 1 to 64 bytes
    std::int32_t count = 0;
    std::uint64_t characters = 0;  // folded_characters of the value
};

struct weighted_word {
    const char* word = nullptr;  // interned
    std::int32_t count = 0;
    std::uint64_t characters = 0;  // folded_characters of the word
};

// The characters `text` holds, read and folded as the folded search reads
// them (str::read_unit, str::fold_char), as a set of 64 bits: a folded ASCII character c sets bit c % 63, a folded pair of
// letters both of theirs, anything else bit 63. A text can hold a word,
// case and accents ignored, only when the word's set lies within its own:
// a look-up passes over most texts with one test.
std::uint64_t folded_characters(str::text_range text);

// What the index gives: made by make_index_tables.
struct index_tables {
    std::uint64_t generation = 0;                // the index's generation they were counted at
    std::vector<weighted_folder> folder_counts;  // indexed files per folder, any order
    std::vector<weighted_value> values;          // in table order (above)
    std::vector<weighted_word> words;            // in table order; case and accents kept
};

// Everything a search looks up: the index's share and the folders.
struct suggestion_tables {
    std::shared_ptr<const index_tables> index;  // never null
    std::vector<weighted_folder> folders;       // in table order (above)
    folder_weights folder_counts;               // the same counts by folder
};

// Sorts `folders` in table order.
void sort_in_table_order(std::vector<weighted_folder>& folders);

// Counts the index (on a worker; the index holds its own lock):
//  - every counted value of the stored files (item_index_state::value_counts:
//    texts of 1 to 64 bytes, other values by their compact text, the year
//    of each creation date under "Year") with the number of files;
//  - the words (str::add_word_counts) of every value text, each weighted
//    by its value's count; then A, the average word count (1 when there are
//    no words), given to every searchable property name, to "@action",
//    "@delete", "@photo", "@video" and "@audio"; "#" + each tag of at most
//    63 bytes with the tag's count;
//  - A for ("Rating", 5 down to 1) and for ("Year", Y) for every year Y
//    from `this_year` - 20 to `this_year`, so that they are offered even
//    when no file has them;
//  - the number of indexed files in each folder.
std::shared_ptr<const index_tables> make_index_tables(const item_index_state& index, int this_year);

// No values, words or folder counts (before the first count).
std::shared_ptr<const index_tables> empty_index_tables();

// The tables of `index` with the folder table: `roots` plus, folder by
// folder, the index's folder counts.
suggestion_tables make_suggestion_tables(const folder_weights& roots, std::shared_ptr<const index_tables> index);

}  // namespace te
