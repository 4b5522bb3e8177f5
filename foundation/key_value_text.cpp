// foundation/key_value_text.cpp: the "key:value" word line.
#include "foundation/key_value_text.h"

#include "foundation/words.h"

namespace str {

std::string join_key_values(const std::map<std::string, std::string>& entries)
{
    std::string out;
    for (const auto& [key, value] : entries)
        append_quoted(out, key + ":" + value, " ", /*quote=*/true);
    return out;
}

void split_key_values(text_range text, std::map<std::string, std::string>& entries)
{
    const auto is_blank = [](int c) { return c == ' ' || c == '\t'; };
    for (const text_range word : split(text, is_blank)) {
        const std::string_view w = word.view();
        const std::size_t colon = w.find(':');
        if (colon == std::string_view::npos)
            continue;
        // The first ':' divides the word, so "a:b:c" gives key "a" and value "b:c", and ":x" sets
        // the empty key. Both parts are copied out of the view, so the entries do not depend on
        // the text staying alive.
        entries[std::string(w.substr(0, colon))] = std::string(w.substr(colon + 1));
    }
}

}  // namespace str
