// foundation/item_selector.cpp: parsing and printing selectors.
#include "foundation/item_selector.h"

#include "foundation/text.h"

#include <string_view>

namespace te {

namespace {

// The trailing run of '*' and '/' of `text`, never looking at byte 0: the
// number of '*' in it and the index of its first '*'.
struct star_run {
    int stars = 0;
    std::size_t first_star = 0;
};

star_run trailing_run(std::string_view text)
{
    star_run run;
    for (std::size_t i = text.size(); i-- > 1;) {
        if (text[i] != '*' && text[i] != '/')
            break;
        if (text[i] == '*') {
            ++run.stars;
            run.first_star = i;
        }
    }
    return run;
}

// Where the name part begins: after the last '/' followed by a byte other
// than '/'; 0 when there is none.
std::size_t name_start(std::string_view text)
{
    for (std::size_t i = text.size(); i-- > 0;)
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] != '/')
            return i + 1;
    return 0;
}

folder_path folder_of(std::string_view text)
{
    return folder_path::from_text(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

void append_separated(std::string& out, std::string_view part)
{
    if (out.empty() || out.back() != '/')
        out += '/';
    out += part;
}

}  // namespace

void item_selector::parse(const char* text)
{
    if (!text || !text[0] || !text[1])
        return;
    const std::string_view whole(text);
    if (const star_run run = trailing_run(whole); run.stars >= 2) {
        folder = folder_of(whole.substr(0, run.first_star));
        recursive = true;
        return;
    }
    const std::size_t start = name_start(whole);
    const std::string_view name = whole.substr(start);
    if (name.find_first_of("*?") == std::string_view::npos) {
        folder = folder_of(whole);
        return;
    }
    wildcard = str::string_pool::instance().intern(str::text_range(name));
    const std::string_view before = whole.substr(0, start);
    if (const star_run run = trailing_run(before); run.stars >= 2) {
        folder = folder_of(before.substr(0, run.first_star));
        recursive = true;
        return;
    }
    folder = folder_of(before);
}

std::string item_selector::str() const
{
    std::string out = folder.str();
    if (recursive)
        append_separated(out, "**");
    if (!wildcard.empty() && str::icmp(wildcard.c_str(), "*.*") != 0)
        append_separated(out, wildcard.c_str());
    return out;
}

bool is_existing_folder_text(const char* text)
{
    if (!text || text[0] != '/' || !text[1])
        return false;
    item_selector selector;
    selector.parse(text);
    return selector.folder.exists();
}

}  // namespace te
