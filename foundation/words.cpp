// foundation/words.cpp: splitting, quoting and joining word lists.
#include "foundation/words.h"

#include "foundation/letters.h"

#include <algorithm>
#include <string_view>

namespace str {

namespace {

bool is_quote(char c)
{
    return c == '"' || c == '\'';
}

}  // namespace

std::vector<text_range> split(text_range text, const std::function<bool(int)>& is_separator)
{
    std::vector<text_range> words;
    text_range word;  // null until a word starts; end is one past its last byte
    char open_quote = 0;
    const auto end_word = [&] {
        // Trimming applies to quoted words as well, so a quoted run of blanks is dropped just like
        // the gap between two adjacent separators.
        const text_range trimmed = trim(word);
        if (!trimmed.empty())
            words.push_back(trimmed);
        word = {};
    };
    for (const char* p = text.begin; p != text.end; ++p) {
        const char c = *p;
        // Only the character that opened a run closes it; the other kind is an ordinary byte
        // inside, so "it's" in double quotes gives it's. Skipping a quote leaves begin and end
        // alone, which is how outer quotes fall away while inner ones stay within the range. A run
        // left open extends to the end of the text, separators included.
        if (is_quote(c) && (open_quote == 0 || open_quote == c)) {
            open_quote = open_quote == 0 ? c : 0;
            continue;
        }
        // Bytes from 0x80 up arrive negative (0xE9 as -23), so a predicate must not use its
        // argument as a table index.
        if (open_quote == 0 && is_separator(static_cast<signed char>(c))) {
            end_word();
            continue;
        }
        if (word.is_null())
            word.begin = p;
        word.end = p + 1;
    }
    // The last word has no separator after it, so it is ended here.
    end_word();
    return words;
}

bool is_list_separator(int c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ';';
}

std::vector<std::string> split_words(text_range text)
{
    std::vector<std::string> words;
    for (const text_range word : split(text, is_list_separator))
        words.push_back(word.str());
    return words;
}

std::string quote_if_needed(text_range text)
{
    const std::string_view bytes = text.view();
    if (bytes.find_first_of(": \t'\"") == std::string_view::npos)
        return std::string(bytes);
    return quoted(text);
}

std::string quoted(text_range text)
{
    const std::string_view bytes = text.view();
    // split() closes a run only at the quote that opened it, so 5" disk is wrapped in single
    // quotes and its own double quote stays plain text.
    const char quote = bytes.find('"') != std::string_view::npos ? '\'' : '"';
    std::string out;
    out.reserve(bytes.size() + 2);
    out += quote;
    out += bytes;
    out += quote;
    return out;
}

void append_quoted(std::string& out, text_range text, text_range separator, bool quote)
{
    // Returning before the separator is added means an empty element leaves no doubled separator
    // in the list.
    if (text.empty())
        return;
    if (!out.empty())
        out += separator.view();
    if (quote)
        out += quote_if_needed(text);
    else
        out += text.view();
}

std::string join(const std::vector<std::string>& words, text_range separator, bool quote)
{
    std::string joined;
    for (const std::string& word : words)
        append_quoted(joined, word, separator, quote);
    return joined;
}

word_counts top_word_counts(const word_counts& counts)
{
    constexpr std::size_t kept = 8;
    // A hash map cannot be sorted in place, so its entries are copied out and only the leading
    // ones put in order. The result is again an unordered map: it holds the top words but not
    // their ranking.
    std::vector<std::pair<text_range, std::int32_t>> sorted(counts.begin(), counts.end());
    const std::size_t top = std::min(kept, sorted.size());
    std::partial_sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(top), sorted.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
    return word_counts(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(top));
}

void add_word_counts(word_counts& counts, text_range text, std::int32_t weight)
{
    const char* word = nullptr;  // the start of the run of letters being read
    // read_code_point moves p past the character it reads, so the loop has no step of its own and
    // `at` keeps where that character began. With weight 2, "ab, c" adds 2 to ab when the comma is
    // read, and 2 to c after the loop.
    for (const char* p = text.begin; p != text.end;) {
        const char* at = p;
        const bool letter = is_letter(read_code_point(p, text.end));
        if (letter && !word)
            word = at;
        else if (!letter && word) {
            // A new key starts from zero. For a word already present in another case, the map
            // keeps its earlier key, so the entry still points into the text that was counted
            // first.
            counts[text_range(word, at)] += weight;
            word = nullptr;
        }
    }
    if (word)
        counts[text_range(word, text.end)] += weight;
}

}  // namespace str
