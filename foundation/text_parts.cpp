// foundation/text_parts.cpp: highlighted auto-complete lines.
#include "foundation/text_parts.h"

#include "foundation/fold.h"
#include "foundation/words.h"

#include <algorithm>

namespace te {

namespace {

// The match of the first typed word in `text_word`: a one-byte word
// matches the folded first byte, a longer word anywhere; the null range
// when it does not match.
str::text_range match_first_word(str::text_range word, str::text_range text_word)
{
    if (word.empty() || text_word.empty())
        return {};
    if (word.size() == 1) {
        const bool same = str::fold_char(static_cast<signed char>(*word.begin))
            == str::fold_char(static_cast<signed char>(*text_word.begin));
        return same ? str::text_range(text_word.begin, text_word.begin + 1) : str::text_range();
    }
    return str::find_folded(text_word, word);
}

}  // namespace

std::string text_parts::visible_text() const
{
    std::string visible;
    for (const text_part& part : parts) {
        if (part.kind == text_part::plain || part.kind == text_part::matched)
            visible += part.text;
    }
    return visible;
}

void text_parts::split_at_matches(std::vector<text_part>& parts, str::text_range text,
                                  std::vector<str::text_range> matches)
{
    std::sort(matches.begin(), matches.end(),
              [](str::text_range a, str::text_range b) { return a.begin < b.begin; });
    const char* cursor = text.begin;
    for (const str::text_range match : matches) {
        if (cursor < match.begin) {
            parts.push_back({std::string(cursor, match.begin), text_part::plain});
            cursor = match.begin;
        }
        if (cursor < match.end) {
            parts.push_back({std::string(cursor, match.end), text_part::matched});
            cursor = match.end;
        }
    }
    if (cursor < text.end)
        parts.push_back({std::string(cursor, text.end), text_part::plain});
}

bool highlight_matches(const std::vector<str::text_range>& words, str::text_range text,
                       std::vector<text_part>& parts)
{
    std::vector<str::text_range> matches;
    if (!words.empty()) {
        const std::vector<str::text_range> text_words = str::split(text, str::is_list_separator);
        for (const str::text_range text_word : text_words) {
            const str::text_range found = match_first_word(words.front(), text_word);
            if (!found.is_null()) {
                matches.push_back(found);
                break;
            }
        }
        for (std::size_t i = 1; i < words.size() && !matches.empty(); ++i) {
            for (const str::text_range text_word : text_words) {
                const str::text_range found = str::find_folded(text_word, words[i]);
                if (!found.is_null()) {
                    matches.push_back(found);
                    break;
                }
            }
        }
    }
    const std::size_t found = matches.size();
    text_parts::split_at_matches(parts, text, std::move(matches));
    return found == words.size();
}

}  // namespace te
