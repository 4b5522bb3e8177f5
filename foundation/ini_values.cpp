// foundation/ini_values.cpp: one pass over the lines.
#include "foundation/ini_values.h"

#include "foundation/text.h"

namespace te {

namespace {

// `text` without the white space at its ends (str::trim).
std::string_view trimmed(std::string_view text)
{
    return str::trim(text).view();
}

// The value `text` (trimmed) with its double quotes and their escapes undone.
std::string unquoted(std::string_view text)
{
    // A lone quote is both first and last byte; the size test keeps it as it is and stops size() -
    // 2 from wrapping.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::string(text);
    std::string value;
    const std::string_view inside = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        // Skips the backslash so that the byte after it is copied as plain text and cannot begin
        // another escape. Other backslashes stay: "a\"b\\c\d" in its quotes gives a"b\c\d.
        if (inside[i] == '\\' && i + 1 < inside.size() && (inside[i + 1] == '"' || inside[i + 1] == '\\'))
            ++i;
        value += inside[i];
    }
    return value;
}

// True when `name` is "General" in any case.
bool is_general(std::string_view name)
{
    return str::ieq()(name, "General");
}

}  // namespace

std::map<std::string, std::string> top_level_ini_values(std::string_view text)
{
    std::map<std::string, std::string> values;
    // Starts true because lines before the first section header belong to the top level.
    bool top_level = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a '\n'; npos + 1 would wrap to 0 and read the same text for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = trimmed(line);
        // Tested after trimming, so indented comments are skipped too. Only a whole line can be a
        // comment: "key = 1 ; note" has the value "1 ; note".
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Each header decides anew, so a later "[ general ]" opens the top level again. A
            // header without ']' closes it until the next header.
            top_level = close != std::string_view::npos && is_general(trimmed(line.substr(1, close - 1)));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!top_level || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        // Assignment, unlike insertion, replaces an earlier value, which lets the last one win.
        if (!key.empty())
            values[std::string(key)] = unquoted(trimmed(line.substr(equals + 1)));
    }
    return values;
}

}  // namespace te
