// ui/spell_check.cpp: the spelling service over Hunspell; words cross into
// the dictionary's own encoding through iconv.
#include "ui/spell_check.h"

#include "foundation/blob.h"
#include "foundation/file.h"
#include "foundation/known_folders.h"
#include "platform/file_system.h"

#include <hunspell.hxx>
#include <iconv.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace te::spell_check {

namespace {

// Locates dictionary files, loads them into Hunspell and answers requests about UTF-8 words,
// converting each word to the dictionary's encoding and suggestions back. Requests lock the mutex
// and call load, which locks it again and may call use, which locks it a third time; this nesting
// is why the mutex is recursive. The checker remembers the files it loaded, since add_word appends
// to the words file among them.
constexpr const char* system_folder = "/usr/share/hunspell/";

// `text` converted from encoding `from` to `to`; empty when a byte sequence
// has no conversion (such a word cannot be in the dictionary anyway).
std::string convert(std::string_view text, const std::string& from, const std::string& to)
{
    if (from == to || text.empty())
        return std::string(text);
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // An encoding unknown to iconv ends like an unconvertible word, with an empty result.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Room for four bytes per input byte plus four; should that run out, iconv fails and the
    // result is empty.
    std::string out(text.size() * 4 + 4, '\0');
    char* in_ptr = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return {};
    // out_left counts the unused bytes: a two-byte UTF-8 "é" gets a buffer of 12, becomes one
    // Latin-1 byte, leaves 11 and so gives length 1.
    out.resize(out.size() - out_left);
    return out;
}

std::string dictionary_encoding(Hunspell& dictionary)
{
    std::string encoding = dictionary.get_dict_encoding();
    return encoding.empty() ? std::string("ISO8859-1") : encoding;
}

std::string to_dictionary(Hunspell& dictionary, std::string_view utf8)
{
    return convert(utf8, "UTF-8", dictionary_encoding(dictionary));
}

std::string from_dictionary(Hunspell& dictionary, std::string_view text)
{
    return convert(text, dictionary_encoding(dictionary), "UTF-8");
}

std::string existing_affix(const std::string& name)
{
    // A file found by find_data_file wins over the system folder's; an empty result means neither
    // exists.
    const std::string beside = find_data_file(name + ".aff").str();
    if (platform::file_exists(beside))
        return beside;
    const std::string system = system_folder + name + ".aff";
    return platform::file_exists(system) ? system : std::string();
}

std::string without_extension(const std::string& affix)
{
    // Expects a path ending in the four characters ".aff".
    return affix.substr(0, affix.size() - 4);
}

// The lines of the user's words file, without their line ends.
std::vector<std::string> read_user_words(const file_path& path)
{
    const blob bytes = load_file(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string> words;
    std::size_t start = 0;
    // Blank lines are dropped and a last line without a line end still counts: "cat\r\n\ndog"
    // gives "cat" and "dog".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            words.emplace_back(line);
        start = end + 1;
    }
    return words;
}

}  // namespace

std::string locale_name(std::string_view posix_locale)
{
    // With neither mark present, find_first_of gives npos and substr keeps the whole text.
    const std::size_t cut = posix_locale.find_first_of(".@");
    const std::string_view name = posix_locale.substr(0, cut);
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    return std::string(name);
}

dictionary_files default_files()
{
    std::string locale;
    // The first variable that is not empty decides, even when it names no language: LC_ALL=C with
    // LANG=de_DE leads to en_US, not to German.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = locale_name(value);
            break;
        }
    }
    std::string affix = locale.empty() ? std::string() : existing_affix(locale);
    if (affix.empty())
        affix = existing_affix("en_US");
    if (affix.empty())
        affix = std::string(system_folder) + "en_US.aff";
    const std::string stem = without_extension(affix);
    return {affix, stem + ".dic", file_path(known_folders::app_data(), "custom.dic")};
}

}  // namespace te::spell_check

namespace te {

using spell_check::dictionary_files;

spell_checker::spell_checker() = default;

// Defined here because the header only declares Hunspell, and unique_ptr needs the complete type
// to delete it.
spell_checker::~spell_checker() = default;

void spell_checker::use(const dictionary_files& files)
{
    const std::lock_guard lock(m_mutex);
    // Built aside and moved in when complete, so an exception during loading leaves the old
    // dictionary in use.
    auto dictionary = std::make_unique<Hunspell>(files.affix.c_str(), files.words.c_str());
    for (const std::string& word : spell_check::read_user_words(files.user_words))
        dictionary->add(spell_check::to_dictionary(*dictionary, word));
    m_dictionary = std::move(dictionary);
    m_files = files;
}

void spell_checker::load()
{
    const std::lock_guard lock(m_mutex);
    if (!m_dictionary)
        use(spell_check::default_files());
}

bool spell_checker::is_correct(std::string_view word)
{
    const std::lock_guard lock(m_mutex);
    load();
    const std::string encoded = spell_check::to_dictionary(*m_dictionary, word);
    // An empty or unconvertible word counts as misspelled and never reaches Hunspell.
    return !encoded.empty() && m_dictionary->spell(encoded);
}

std::vector<std::string> spell_checker::suggest(std::string_view word)
{
    const std::lock_guard lock(m_mutex);
    load();
    const std::string encoded = spell_check::to_dictionary(*m_dictionary, word);
    std::vector<std::string> suggestions;
    if (encoded.empty())
        return suggestions;
    for (const std::string& suggestion : m_dictionary->suggest(encoded)) {
        std::string utf8 = spell_check::from_dictionary(*m_dictionary, suggestion);
        if (!utf8.empty())
            suggestions.push_back(std::move(utf8));
    }
    return suggestions;
}

bool spell_checker::add_word(std::string_view word)
{
    // The file holds one word a line, so a word with a line break would be read back as two.
    if (word.empty() || word.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const std::lock_guard lock(m_mutex);
    load();
    const std::string encoded = spell_check::to_dictionary(*m_dictionary, word);
    if (encoded.empty())
        return false;
    m_dictionary->add(encoded);
    const blob old_bytes = load_file(m_files.user_words);
    std::string text(reinterpret_cast<const char*>(old_bytes.data()), old_bytes.size());
    // A file edited by hand may lack its last line end; without this, "cat" and a new "dog" would
    // merge into "catdog".
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    // The file gets the UTF-8 word, not the encoded one, because use converts every line from
    // UTF-8 on loading.
    text.append(word);
    text += '\n';
    blob bytes;
    bytes.assign(text.data(), static_cast<std::uint32_t>(text.size()));
    return save_file(m_files.user_words, bytes).ok();
}

}  // namespace te
