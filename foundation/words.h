// foundation/words.h: word lists as people type them and as the program
// stores them: splitting at separators unless quoted ("red, 'new york';blue"
// is red, new york and blue), quoting and joining so that a joined list
// splits back into the same words, and the most frequent words of a count
// map, and the words of a text with their counts. Pure functions, any
// thread.
#pragma once

#include "foundation/text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace str {

// The words of `text`, in order, as trimmed ranges into it. A double or a
// single quote opens a quoted run (closed by the same quote character)
// inside which `is_separator` is not asked; quote characters never start or
// end a word, so "'new york'" gives new york and ab'cd ef'gh stays one word
// with its quotes. Outside a run, a byte for which `is_separator` (given the
// byte sign-extended) is true ends the current word. Empty words are
// dropped.
std::vector<text_range> split(text_range text, const std::function<bool(int)>& is_separator);

// True for tab, line feed, carriage return, space, ',' and ';'.
bool is_list_separator(int c);

// split() at is_list_separator, each word copied: tag and keyword lists.
std::vector<std::string> split_words(text_range text);

// `text` in quotes: single quotes when it holds a double quote, else
// double quotes (the text itself is never changed).
std::string quoted(text_range text);

// `text` as it is when it holds none of ':', ' ', '\t', '\'' and '"';
// otherwise wrapped in single quotes when it holds a double quote, else in
// double quotes (the text itself is never changed).
std::string quote_if_needed(text_range text);

// Appends `text` to `out`: nothing for an empty text; else `separator`
// first when `out` is not empty, then the text, through quote_if_needed
// when `quote` is true.
void append_quoted(std::string& out, text_range text, text_range separator, bool quote);

// Every non-empty element appended in order by append_quoted.
std::string join(const std::vector<std::string>& words, text_range separator, bool quote);

// Counts of words (views into texts that outlive the map), keyed
// case-insensitively.
using word_counts = std::unordered_map<text_range, std::int32_t, ihash, ieq>;

// The (at most) eight words of `counts` with the highest counts; of equal
// counts, any may be taken.
word_counts top_word_counts(const word_counts& counts);

// Adds `weight` to the count of every word of `text`: every longest run of
// letters (str::is_letter, decided per code point, so a word in any script
// stays whole). The keys are views into `text`, which must outlive
// `counts`.
void add_word_counts(word_counts& counts, text_range text, std::int32_t weight);

}  // namespace str
