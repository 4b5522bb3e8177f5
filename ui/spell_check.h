// ui/spell_check.h: the process-wide spelling service over Hunspell, kept
// as a cache: the dictionary is costly to load and the same for every text
// field, and the user's own words are written through to their file, so
// nothing in it is lost at exit. One
// dictionary is loaded on the first request (the user's locale, else en_US)
// together with the user's own words, which live in "custom.dic" in the data
// folder, one word a line. Every operation holds one recursive mutex for its
// whole duration, so any thread may call; a failure to take it throws
// std::system_error.
#pragma once

#include "foundation/file_path.h"

#include <string>
#include <string_view>
#include <vector>

namespace te::spell_check {

// The files of one dictionary: Hunspell's affix and word files and the
// user's own words file.
struct dictionary_files {
    std::string affix;
    std::string words;
    file_path user_words;
};

// The files load() uses: for the locale of $LC_ALL, $LC_MESSAGES or $LANG
// (language_COUNTRY, e.g. en_GB), then for en_US, the first affix file that
// exists among find_data_file(name + ".aff") and /usr/share/hunspell; when
// none exists, the en_US files of /usr/share/hunspell. The user's words file
// is "custom.dic" in the data folder.
dictionary_files default_files();

// The locale name (language_COUNTRY) of a POSIX locale text such as
// "de_AT.UTF-8@euro"; empty for "C", "POSIX" or an empty text.
std::string locale_name(std::string_view posix_locale);

// Loads the dictionary of default_files() when none is loaded. Every other
// operation calls it first.
void load();

// Replaces the loaded dictionary by one made from `files` and adds the
// words of files.user_words (a missing file is skipped). Hunspell is
// constructed even when the files are missing: it then accepts nothing.
void use(const dictionary_files& files);

// True when a dictionary is loaded and accepts `word` (UTF-8).
bool is_correct(std::string_view word);

// Hunspell's suggestions for `word` (UTF-8), in its order, as UTF-8; empty
// without a dictionary.
std::vector<std::string> suggest(std::string_view word);

// Adds `word` to the loaded dictionary and appends it with a line end to the
// user's words file, rewritten whole through a temporary file. False (and
// nothing changed) for an empty word, one holding a line break or without a
// dictionary; false with the word kept only until exit when the file cannot
// be written.
bool add_word(std::string_view word);

}  // namespace te::spell_check
