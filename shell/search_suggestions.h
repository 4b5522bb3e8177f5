// shell/search_suggestions.h: the lines the search box offers for a typed
// text, looked up in the suggestion tables (shell/suggestion_tables.h):
//  - nothing typed: the folders with the highest counts;
//  - a path (a text that starts with '/' or '~'): the folders that hold
//    every typed word, the direct sub-folders of a typed existing folder
//    100 up;
//  - anything else: folders (a word of one character matching the first
//    character of the folder's name, a longer word anywhere in its path),
//    property values holding every word, and with two or more words the
//    last word completed on its own after the earlier ones (values, and
//    the most frequent words that hold it); more than three lines put the
//    typed text itself first, fewer offer the spelling checker's
//    suggestions (scored 1) and the most frequent words holding the text,
//    or else the text itself.
// At most 25 lines, by score (a line's count; the typed text 0x7FFFFFFF),
// ties by visible text (str::icmp). Each source is walked in the tables'
// order, which is that order too, and left once it has found 25 lines, so
// a look-up costs about what its lines cost, whatever the size of the
// tables.
//
// What needs the disk or the spelling checker (the sub-folders of a typed
// folder, the suggestions for a misspelt text) is handed in by the caller,
// who fetches it off the user-interface thread; an answer says when it
// would have used spellings it was not given. Pure functions over their
// arguments, any thread.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/text_parts.h"
#include "shell/suggestion_tables.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace te {

inline constexpr std::size_t max_suggestion_lines = 25;
inline constexpr std::int32_t typed_text_score = 0x7FFFFFFF;
inline constexpr std::int32_t spelling_score = 1;
inline constexpr std::int32_t sub_folder_bonus = 100;
// How many of the most frequent words holding a typed word are offered.
inline constexpr std::size_t max_word_lines = 8;

// True when `text`, trimmed, is typed as a folder: it starts with '/' or '~'.
bool is_typed_folder(std::string_view text);

// The folder a typed folder text names: the trimmed text with a leading
// "~" (alone or before '/') read as `home`. Empty for a text that is not
// typed as a folder (is_typed_folder) or breaks the folder limits.
folder_path typed_folder(std::string_view text, std::string_view home);

// What a look-up takes besides the tables and the text.
struct suggestion_extras {
    std::string home;  // the home folder, for a typed "~"
    // The direct sub-folders of the typed folder (when the text is typed
    // as a folder and names one); null or empty: none known.
    const std::vector<folder_path>* sub_folders = nullptr;
    // The spelling checker's suggestions for the whole typed text; null:
    // not known (yet).
    const std::vector<std::string>* spellings = nullptr;
};

struct suggestion_answer {
    std::vector<text_parts> lines;  // best first, at most max_suggestion_lines
    // True when the lines would hold spelling suggestions but none were
    // given (extras.spellings was null): look them up and ask again.
    bool wants_spelling = false;
};

// The search a line goes to: its `text` when set (a year found under
// "Year" goes to the bare year, a year of creation), else its query text
// with values quoted as needed.
std::string search_text_of(const text_parts& line);

// The lines for `text` (UTF-8) over `tables`.
suggestion_answer suggest_searches(const suggestion_tables& tables, std::string_view text,
                                   const suggestion_extras& extras);

}  // namespace te
