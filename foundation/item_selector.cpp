// foundation/item_selector.cpp: parsing and printing selectors.
#include "foundation/item_selector.h"

#include "foundation/text.h"
#include "foundation/wildcard.h"
#include "platform/file_system.h"
#include "platform/temp_names.h"

#include <set>
#include <string_view>
#include <utility>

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
    // The condition compares before it decrements, so the last index seen is 1 and an empty text
    // ends at once. Leaving out byte 0 means "**" alone counts one star and is read as a wildcard,
    // not as a recursive folder.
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
std::size_t selector_name_start(std::string_view text)
{
    // A trailing '/' has no byte after it and is passed over: "/photos/" gives 1, the start of
    // "photos/".
    for (std::size_t i = text.size(); i-- > 0;)
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] != '/')
            return i + 1;
    return 0;
}

folder_path folder_of(std::string_view text)
{
    return folder_path::from_text(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

// The entry filter of listings.
bool is_listed(const std::string& name, const platform::file_info& info, bool show_hidden)
{
    if (info.attributes == platform::invalid_file_attributes)
        return false;
    // Drops "." and "..", which would lead a walk back to the folder itself or its parent, and
    // also longer names such as "...".
    if (name.find_first_not_of('.') == std::string::npos)
        return false;
    return show_hidden || !(info.attributes & platform::attribute_hidden);
}

date_t date_of(std::int64_t filetime)
{
    // A negative time would turn into a huge unsigned one, so it becomes 0, as zero itself does.
    return date_t(filetime > 0 ? static_cast<std::uint64_t>(filetime) : 0);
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
    if (!text || !text[0] || (!text[1] && text[0] != '/'))
        return;
    const std::string_view whole(text);
    if (const star_run run = trailing_run(whole); run.stars >= 2) {
        folder = folder_of(whole.substr(0, run.first_star));
        recursive = true;
        return;
    }
    const std::size_t start = selector_name_start(whole);
    const std::string_view name = whole.substr(start);
    // Without a wildcard character the last element is part of the folder, so the whole text is
    // used, not the part before the name.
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
    if (!text || text[0] != '/')
        return false;
    item_selector selector;
    selector.parse(text);
    return selector.folder.exists();
}

}  // namespace te

namespace te {

std::vector<listed_folder> item_selector::list_folders(bool show_hidden) const
{
    std::vector<listed_folder> out;
    if (recursive || folder.is_empty())
        return out;
    platform::folder_reader reader(folder.str());
    while (const auto entry = reader.next()) {
        const auto& [name, info] = *entry;
        if (!(info.attributes & platform::attribute_directory) || !is_listed(name, info, show_hidden))
            continue;
        const folder_path sub = folder.combine(name);
        // combine gives the empty folder when the path would be too long; such an entry is left
        // out.
        if (!sub.is_empty())
            out.push_back({sub, info.attributes, date_of(info.created), date_of(info.modified)});
    }
    return out;
}

bool item_selector::has_known_files(bool show_hidden, const std::function<bool(const char*)>& is_known) const
{
    if (folder.is_empty())
        return false;
    // "*.*" is handled as no filter instead of being matched, so names without a dot, such as
    // "README", are taken as well. list_files does the same, and the two must agree.
    const bool filtered = !wildcard.empty() && str::icmp(wildcard.c_str(), "*.*") != 0;
    platform::folder_reader reader(folder.str());
    while (const auto entry = reader.next()) {
        const auto& [name, info] = *entry;
        if ((info.attributes & platform::attribute_directory) || !is_listed(name, info, show_hidden))
            continue;
        // is_known runs only for names that pass the wildcard, and the first one accepted ends the
        // reading of the folder.
        if ((!filtered || str::wildcard_match(name.c_str(), wildcard.c_str())) && is_known(name.c_str()))
            return true;
    }
    return false;
}

std::vector<listed_file> item_selector::list_files(bool show_hidden) const
{
    std::vector<listed_file> out;
    if (folder.is_empty())
        return out;
    const bool filtered = !wildcard.empty() && str::icmp(wildcard.c_str(), "*.*") != 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked;  // (device, inode)
    // The starting folder is entered first, so a link below it that leads back to it is not walked
    // again.
    if (const auto root = platform::file_attributes_ex(folder.str()))
        walked.insert({root->device, root->inode});
    // An explicit stack in place of recursion, so deep trees do not use up the call stack. Taking
    // from the back gives the depth-first order, and a folder's own files are all listed before
    // its sub-folders are opened.
    std::vector<folder_path> pending{folder};
    while (!pending.empty()) {
        const folder_path current = pending.back();
        pending.pop_back();
        // The reader lives for one pass of the loop, so however deep the tree is, this walk holds
        // one open at a time.
        platform::folder_reader reader(current.str());
        while (const auto entry = reader.next()) {
            const auto& [name, info] = *entry;
            if (!is_listed(name, info, show_hidden))
                continue;
            if (info.attributes & platform::attribute_directory) {
                const folder_path sub = recursive ? current.combine(name) : folder_path();
                // A folder is marked when found, not when walked, so two links to the same folder
                // cannot both be waiting in the stack.
                if (!sub.is_empty() && walked.insert({info.device, info.inode}).second)
                    pending.push_back(sub);
                // Leaves before the wildcard test: with *.jpg a sub-folder named "2020" is still
                // walked.
                continue;
            }
            if (filtered && !str::wildcard_match(name.c_str(), wildcard.c_str()))
                continue;
            const file_path path(current, name);
            // A path that came out without a name cannot stand for a file and is dropped.
            if (path.name().empty())
                continue;
            out.push_back({path, info.attributes, info.size, date_of(info.created), date_of(info.modified)});
        }
    }
    return out;
}

folder_contents list_folder_contents(folder_path folder, bool show_hidden)
{
    folder_contents out;
    if (folder.is_empty())
        return out;
    platform::folder_reader reader(folder.str());
    while (const auto entry = reader.next()) {
        const auto& [name, info] = *entry;
        // Tested before the filter, because a hidden entry that is not listed must still set the
        // flag. Once set, it stays set for the rest of the folder.
        out.temp_names = out.temp_names || name.starts_with(platform::temp_name_prefix);
        if (!is_listed(name, info, show_hidden))
            continue;
        if (info.attributes & platform::attribute_directory) {
            // Sub-folders are recorded but not entered, so no record of walked folders is needed
            // here, unlike in list_files.
            if (const folder_path sub = folder.combine(name); !sub.is_empty())
                out.folders.push_back({sub, info.attributes, date_of(info.created), date_of(info.modified)});
            continue;
        }
        if (const file_path path(folder, name); !path.name().empty())
            out.files.push_back({path, info.attributes, info.size, date_of(info.created), date_of(info.modified)});
    }
    return out;
}

}  // namespace te
