// shell/search_suggestions.cpp: the search box's lines for a typed text.
#include "shell/search_suggestions.h"

#include "foundation/fold.h"
#include "foundation/words.h"
#include "platform/path_parts.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace te {

namespace {

// One typed word, with what finding it in many texts needs.
struct typed_word {
    str::text_range text;
    bool one_character = false;
    str::folded_word finder;
    std::uint64_t characters = 0;  // folded_characters

    explicit typed_word(str::text_range word)
        : text(word), one_character(str::is_one_character(word)), finder(word), characters(folded_characters(word))
    {
    }
};

std::vector<typed_word> typed_words(const std::vector<str::text_range>& words)
{
    return std::vector<typed_word>(words.begin(), words.end());
}

// False when some word occurs nowhere in `text` (NUL-terminated, holding
// the folded `characters`): then no text word holds it, nor starts with
// it. A cheap test before highlighting.
bool may_match(const std::vector<typed_word>& words, const char* text, std::uint64_t characters)
{
    return std::all_of(words.begin(), words.end(), [text, characters](const typed_word& word) {
        return (word.characters & ~characters) == 0 && !word.finder.find_in(text).is_null();
    });
}

// The lines of one source, walked in table order (shell/suggestion_tables.h),
// the order the lines are listed in: once 25 are found, no later entry
// can be among the best.
class source_walk {
public:
    explicit source_walk(std::vector<text_parts>& out) : m_out(out) {}

    bool full() const { return m_found >= max_suggestion_lines; }
    void add(std::vector<text_part> parts, std::int32_t score, std::string search = {})
    {
        ++m_found;
        m_out.push_back({std::move(parts), score, std::move(search)});
    }

private:
    std::vector<text_parts>& m_out;
    std::size_t m_found = 0;
};

// The bytes of a folder's last element: the whole text for the root.
str::text_range name_of(const folder_path& folder)
{
    const std::string_view text = folder.c_str();
    if (text == "/")
        return text;
    return platform::name_of(text);
}

// A folder line when every word matches: a word of one character the
// first character of the folder's name, a longer word anywhere in its
// path.
std::optional<std::vector<text_part>> folder_parts(const std::vector<typed_word>& words, const folder_path& folder)
{
    const str::text_range text(folder.c_str());
    std::vector<str::text_range> matches;
    for (const typed_word& word : words) {
        const str::text_range found = word.one_character ? str::match_first_character(word.text, name_of(folder))
                                                         : word.finder.find_in(folder.c_str());
        if (found.is_null())
            return std::nullopt;
        matches.push_back(found);
    }
    std::vector<text_part> parts;
    text_parts::split_at_matches(parts, text, std::move(matches));
    return parts;
}

void add_all_folders(const suggestion_tables& tables, std::vector<text_parts>& out)
{
    source_walk walk(out);
    for (const weighted_folder& entry : tables.folders) {
        if (walk.full())
            break;
        walk.add(text_parts::make_plain(entry.folder.str()), entry.count);
    }
}

// Step 3: a typed path. The folders holding every word (highlight_matches),
// the typed folder's sub-folders 100 up.
void add_path_folders(const suggestion_tables& tables, const std::string& typed, const suggestion_extras& extras,
                      std::vector<text_parts>& out)
{
    const std::vector<str::text_range> ranges = str::split(typed, str::is_list_separator);
    const std::vector<typed_word> words = typed_words(ranges);
    std::unordered_set<folder_path> sub_folders;
    if (extras.sub_folders)
        sub_folders.insert(extras.sub_folders->begin(), extras.sub_folders->end());
    const auto line = [&](const weighted_folder& entry) -> std::optional<std::vector<text_part>> {
        const folder_path& folder = entry.folder;
        if (!may_match(words, folder.c_str(), entry.characters))
            return std::nullopt;
        highlighted_text found = highlight_matches(ranges, folder.c_str());
        if (!found.every_word_found)
            return std::nullopt;
        return std::move(found.parts);
    };
    source_walk walk(out);
    for (const weighted_folder& entry : tables.folders) {
        if (walk.full())
            break;
        if (sub_folders.contains(entry.folder))
            continue;  // below, with its bonus
        if (auto parts = line(entry))
            walk.add(std::move(*parts), entry.count);
    }
    // The sub-folders in table order, so that they too stop at 25.
    std::vector<weighted_folder> bonus;
    bonus.reserve(sub_folders.size());
    for (const folder_path& folder : sub_folders) {
        const auto counted = tables.folder_counts.find(folder);
        bonus.push_back({folder, (counted == tables.folder_counts.end() ? 0 : counted->second) + sub_folder_bonus,
                         folded_characters(folder.c_str())});
    }
    sort_in_table_order(bonus);
    source_walk sub_walk(out);
    for (const weighted_folder& entry : bonus) {
        if (sub_walk.full())
            break;
        if (auto parts = line(entry))
            sub_walk.add(std::move(*parts), entry.count);
    }
}

void add_name_folders(const suggestion_tables& tables, const std::vector<typed_word>& words,
                      std::vector<text_parts>& out)
{
    source_walk walk(out);
    for (const weighted_folder& entry : tables.folders) {
        if (walk.full())
            break;
        if (!may_match(words, entry.folder.c_str(), entry.characters))
            continue;
        if (auto parts = folder_parts(words, entry.folder))
            walk.add(std::move(*parts), entry.count);
    }
}

// The years counted under "Year" are the years items were created in
// (and the years of songs): they are searched as a bare year, a year term
// on the creation date, not as the Year property. The search text of such
// a line (after the earlier words of `lead`); empty for other values.
std::string year_search(const std::vector<text_part>& lead, const weighted_value& entry)
{
    if (str::icmp(entry.key, "Year") != 0)
        return {};
    text_parts earlier{lead, 0, {}};
    std::string search = earlier.to_query_text(/*quote=*/true);
    if (!search.empty())
        search += ' ';
    return search + entry.value;
}

// Lines of the property values that every word of `words` matches: the
// parts of `lead` (the earlier words), the property name as a key, the
// highlighted value.
void add_values(const suggestion_tables& tables, const std::vector<str::text_range>& ranges,
                const std::vector<text_part>& lead, std::vector<text_parts>& out)
{
    const std::vector<typed_word> words = typed_words(ranges);
    source_walk walk(out);
    for (const weighted_value& entry : tables.index->values) {
        if (walk.full())
            break;
        if (!may_match(words, entry.value, entry.characters))
            continue;
        highlighted_text found = highlight_matches(ranges, entry.value);
        if (!found.every_word_found)
            continue;
        std::vector<text_part> parts = lead;
        parts.push_back({entry.key, text_part::key});
        parts.insert(parts.end(), std::make_move_iterator(found.parts.begin()), std::make_move_iterator(found.parts.end()));
        walk.add(std::move(parts), entry.count, year_search(lead, entry));
    }
}

// Lines of the (at most eight) most frequent words that hold `word`
// (case and accents ignored), after `lead`; false when there is none.
bool add_words(const suggestion_tables& tables, str::text_range word, const std::vector<text_part>& lead,
               std::vector<text_parts>& out)
{
    const str::folded_word finder(word);
    const std::uint64_t characters = folded_characters(word);
    std::size_t found = 0;
    for (const weighted_word& entry : tables.index->words) {
        if (found == max_word_lines)
            break;
        if ((characters & ~entry.characters) != 0)
            continue;
        const str::text_range match = finder.find_in(entry.word);
        if (match.is_null())
            continue;
        std::vector<text_part> parts = lead;
        text_parts::split_at_matches(parts, entry.word, {match});
        out.push_back({std::move(parts), entry.count, {}});
        ++found;
    }
    return found > 0;
}

// The earlier words of `typed` before its last word `last`, as typed
// (with their quotes), then a gap.
std::vector<text_part> lead_of(str::text_range typed, str::text_range last)
{
    const char* end = last.begin;
    if (end > typed.begin && (end[-1] == '"' || end[-1] == '\''))
        --end;  // the opening quote of the last word
    std::vector<text_part> lead;
    lead.push_back({str::trim(str::text_range(typed.begin, end)).str(), text_part::plain});
    lead.push_back({std::string(), text_part::gap});
    return lead;
}

// True when `typed` is written in the search language's marks (a key and
// ':', a comparison, a tag, a flag, a quote, a group, a negation) rather
// than as plain words: a spelling checker has nothing to mend there.
bool is_search_syntax(str::text_range typed)
{
    const std::string_view text = typed.view();
    if (text.empty())
        return false;
    return text.front() == '-' || text.front() == '!' || text.find_first_of(":<>=#@~\"'()|&") != std::string_view::npos;
}

void order_and_cut(std::vector<text_parts>& lines)
{
    const std::size_t kept = std::min(lines.size(), max_suggestion_lines);
    std::partial_sort(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end(),
                      text_parts::less);
    lines.resize(kept);
}

}  // namespace

std::string search_text_of(const text_parts& line)
{
    return line.text.empty() ? line.to_query_text(/*quote=*/true) : line.text;
}

bool is_typed_folder(std::string_view text)
{
    const str::text_range trimmed = str::trim(text);
    return !trimmed.empty() && (*trimmed.begin == '/' || *trimmed.begin == '~');
}

namespace {

// The trimmed typed folder text with a leading "~" read as `home`.
std::string expand_home(std::string_view text, std::string_view home)
{
    const std::string trimmed = str::trim(text).str();
    if (trimmed == "~" || trimmed.starts_with("~/"))
        return std::string(home) + trimmed.substr(1);
    return trimmed;
}

}  // namespace

folder_path typed_folder(std::string_view text, std::string_view home)
{
    if (!is_typed_folder(text))
        return {};
    const std::string expanded = expand_home(text, home);
    if (expanded.empty() || expanded.front() != '/')
        return {};
    return folder_path(expanded);
}

suggestion_answer suggest_searches(const suggestion_tables& tables, std::string_view text,
                                   const suggestion_extras& extras)
{
    suggestion_answer answer;
    std::vector<text_parts>& lines = answer.lines;
    const std::vector<str::text_range> ranges = str::split(text, str::is_list_separator);
    if (ranges.empty()) {
        add_all_folders(tables, lines);
    } else if (is_typed_folder(text)) {
        add_path_folders(tables, expand_home(text, extras.home), extras, lines);
    } else {
        const std::vector<typed_word> words = typed_words(ranges);
        add_name_folders(tables, words, lines);
        add_values(tables, ranges, {}, lines);
        if (ranges.size() > 1) {
            const std::vector<text_part> lead = lead_of(text, ranges.back());
            add_values(tables, {ranges.back()}, lead, lines);
            (void)add_words(tables, ranges.back(), lead, lines);
        }
        const str::text_range typed = str::trim(text);
        if (lines.size() > 3) {
            lines.push_back({text_parts::make_plain(typed.str()), typed_text_score, {}});
        } else {
            if (typed.size() > 2 && !is_search_syntax(typed)) {
                if (extras.spellings)
                    for (const std::string& spelling : *extras.spellings)
                        lines.push_back({text_parts::make_plain(spelling), spelling_score, {}});
                else
                    answer.wants_spelling = true;
            }
            if (!add_words(tables, typed, {}, lines))
                lines.push_back({text_parts::make_plain(typed.str()), typed_text_score, {}});
        }
    }
    order_and_cut(lines);
    return answer;
}

}  // namespace te
