// ui/spell_check.h: a spelling dictionary over Hunspell. The run keeps one
// (the browsing state owns it, shell/view_state.h) and hands it to the text
// fields and the search suggestions that check words; a test makes its
// own. The dictionary is costly to load, so it is loaded on the first
// request (the user's locale, else en_US) together with the user's own
// words, which live in "custom.dic" in the data folder, one word a line,
// and are written through to that file, so nothing is lost at exit. Every
// operation holds the checker's recursive mutex for its whole duration, so
// any thread may call; a failure to take it throws std::system_error.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include <memory>
#include <mutex>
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

// The files spell_checker::load uses: for the locale of $LC_ALL, $LC_MESSAGES or $LANG
// (language_COUNTRY, e.g. en_GB), then for en_US, the first affix file that
// exists among find_data_file(name + ".aff") and /usr/share/hunspell; when
// none exists, the en_US files of /usr/share/hunspell. The user's words file
// is "custom.dic" in the data folder.
dictionary_files default_files();

// The locale name (language_COUNTRY) of a POSIX locale text such as
// "de_AT.UTF-8@euro"; empty for "C", "POSIX" or an empty text.
std::string locale_name(std::string_view posix_locale);

}  // namespace te::spell_check

class Hunspell;

namespace te {

class spell_checker final : public no_copy {
public:
    // A checker that loads the dictionary of spell_check::default_files()
    // on its first request.
    spell_checker();
    ~spell_checker() override;

    // Loads the dictionary of spell_check::default_files() when none is
    // loaded. Every other operation calls it first.
    void load();

    // Replaces the loaded dictionary by one made from `files` and adds the
    // words of files.user_words (a missing file is skipped). Hunspell is
    // constructed even when the files are missing: it then accepts nothing.
    void use(const spell_check::dictionary_files& files);

    // True when a dictionary is loaded and accepts `word` (UTF-8).
    [[nodiscard]] bool is_correct(std::string_view word);

    // Hunspell's suggestions for `word` (UTF-8), in its order, as UTF-8;
    // empty without a dictionary.
    std::vector<std::string> suggest(std::string_view word);

    // Adds `word` to the loaded dictionary and appends it with a line end
    // to the user's words file, rewritten whole through a temporary file.
    // False (and nothing changed) for an empty word, one holding a line
    // break or without a dictionary; false with the word kept only until
    // the checker goes when the file cannot be written.
    [[nodiscard]] bool add_word(std::string_view word);

private:
    std::recursive_mutex m_mutex;
    std::unique_ptr<Hunspell> m_dictionary;
    spell_check::dictionary_files m_files;
};

}  // namespace te
