// views/navigation_sections.cpp: the navigation panel's sections.
#include "views/navigation_sections.h"

#include "foundation/fold.h"
#include "foundation/natural_order.h"
#include "foundation/words.h"
#include "metadata/property_format.h"
#include "metadata/property_key.h"
#include "platform/path_parts.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace te {

namespace {

// Builds the lists of the navigation panel from a snapshot of inputs, without keeping any state
// between calls. build_navigation_sections() picks the section builders for a kind, and each of
// them makes its entries through make_entry() and then adjusts what differs. An entry carries two
// searches: `search`, which a click opens and mark_current() compares, and `counted`, which asks
// for a count and may be wider or absent. Values found in the index are sorted by name; dates,
// drives and favourites keep the order in which they are produced or given.
constexpr int history_years = 10;
constexpr int years_back = 100;
constexpr int drive_tooltip_icon = 15;
constexpr int calendar_icon = 72;
constexpr int tag_icon = 70;
constexpr int action_icon = 19;
constexpr int delete_icon = 13;
constexpr int search_icon = 57;
constexpr int folder_icon = 21;
constexpr char tag_line[] = "Click to search for tag.";

using entry_ptr = std::shared_ptr<navigation_item>;

// Gives the common case: heading and text alike, and the count taken over the same search that a
// click opens. The copies for `heading` and `counted` must come before the moves, which leave
// `text` and `search` unspecified.
entry_ptr make_entry(std::string text, int tooltip_icon, search_t search)
{
    auto entry = std::make_shared<navigation_item>();
    entry->heading = text;
    entry->text = std::move(text);
    entry->tooltip_icon = tooltip_icon;
    entry->counted = search;
    entry->search = std::move(search);
    return entry;
}

search_t folder_search(const folder_path& folder, bool recursive)
{
    search_t search;
    item_selector selector{folder};
    selector.recursive = recursive;
    search.selectors.push_back(selector);
    return search;
}

const char* without_the(const std::string& text);

// Sorts as navigation_item_less does, with each entry's text past a
// leading "The" found once rather than at every comparison (a section can
// list tens of thousands of values).
void sort_entries(std::vector<entry_ptr>& entries)
{
    // Each key points into the text of the item beside it. Moving the shared pointer leaves the
    // item where it is, so the keys stay valid through the sort as long as no text is changed.
    std::vector<std::pair<const char*, entry_ptr>> keyed;
    keyed.reserve(entries.size());
    for (entry_ptr& entry : entries)
        keyed.emplace_back(entry->text.empty() ? nullptr : without_the(entry->text), std::move(entry));
    // Two empty texts compare as equal, as a strict ordering requires. Ties keep their incoming
    // order: "The Beatles" and "Beatles" have the same key, and neither passes the other.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first == nullptr)
            return false;  // an empty text goes last
        return b.first == nullptr || str::natural_compare(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = std::move(keyed[i].second);
}

navigation_section folders(const navigation_inputs& in)
{
    navigation_section section{"Folders", {}, {}};
    for (const folder_path& folder : in.index_folders) {
        const std::string path = folder.str();
        // The root keeps "/" as its text; other folders show only their last name, with the full
        // path as the heading.
        const std::string text = path == "/" ? path : std::string(platform::name_of(path));
        entry_ptr entry = make_entry(text, navigation_folder_icon(path), folder_search(folder, false));
        entry->heading = path;
        entry->icon = entry->tooltip_icon;
        // A click opens the folder alone, but the number beside it covers its subfolders too.
        entry->counted = folder_search(folder, true);
        section.entries.push_back(std::move(entry));
    }
    sort_entries(section.entries);
    return section;
}

navigation_section drives(const navigation_inputs& in)
{
    navigation_section section{"Drives", {}, {}};
    for (const navigation_drive& drive : in.drives) {
        entry_ptr entry = make_entry(drive.label.empty() ? drive.root : drive.label, drive_tooltip_icon,
                                     folder_search(folder_path(drive.root), false));
        entry->heading = drive.root;
        // An entry without a counted search is left out of refresh_summaries(), so no worker
        // result replaces the bytes set below.
        entry->counted.reset();  // the used bytes are known now
        entry->summary.total_bytes = drive.used_bytes;
        section.entries.push_back(std::move(entry));
    }
    return section;
}

navigation_section library(const navigation_inputs& in)
{
    navigation_section section{"Library", {}, {}};
    for (std::size_t i = 0; i < in.favourite_titles.size(); ++i) {
        const std::string& title = in.favourite_titles[i];
        // The titles and paths are parallel lists: the loop runs over the titles, so there must be
        // at least as many paths. A pair with either half empty is left out.
        const std::string& path = in.favourite_paths[i];
        if (title.empty() || path.empty())
            continue;
        search_t search = search_t::parse(path);
        // Must be read before the search is moved into the entry. A query without a folder
        // selector gets the search icon.
        const int icon = search.selectors.empty() ? search_icon : folder_icon;
        section.entries.push_back(make_entry(title, icon, std::move(search)));
    }
    return section;
}

navigation_section todo()
{
    navigation_section section{"Todo", {}, {}};
    for (const auto& [text, query, icon] : {std::tuple{"For action", "@action", action_icon},
                                            std::tuple{"For delete", "@delete", delete_icon}}) {
        entry_ptr entry = make_entry(text, icon, search_t::parse(query));
        // make_entry() sets the icon of the tooltip only; this one is drawn in the row.
        entry->icon = icon;
        section.entries.push_back(std::move(entry));
    }
    return section;
}

navigation_section history(const navigation_inputs& in)
{
    navigation_section section{"History", {}, {}};
    // For 2024 this lists 2024 down to 2015, whether or not anything is dated in those years.
    for (int i = 0; i < history_years; ++i)
        section.entries.push_back(
            make_entry(std::to_string(in.year - i), calendar_icon, search_t().add_year(in.year - i)));
    return section;
}

navigation_section months(const navigation_inputs& in)
{
    navigation_section section{"Last 12 months", {}, {}};
    int year = in.year;
    int month = in.month;
    for (int i = 0; i < 12; ++i) {
        const std::string text = std::string(month_name(month)) + " " + std::to_string(year);
        section.entries.push_back(make_entry(text, calendar_icon, search_t().add_year(year).add_month(month)));
        // Stepping back from January goes to December of the year before. From February 2024 the
        // list runs February and January 2024, then December 2023 down to March 2023.
        if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return section;
}

std::unordered_map<str::cached, int> counts_of(const navigation_inputs& in, const prop::key* k)
{
    // Without the hook no value has a count: years() then lists just the recent years, and
    // values() gives a heading without entries.
    return in.value_counts ? in.value_counts(k->name) : std::unordered_map<str::cached, int>{};
}

navigation_section years(const navigation_inputs& in)
{
    navigation_section section{"Years", {}, {}};
    const auto counted = counts_of(in, prop::year);
    for (int i = 0; i < years_back; ++i) {
        const std::string text = std::to_string(in.year - i);
        // The first ten years are listed unconditionally and the older ones only with a positive
        // count. For 2024, that means 2015 and later in any case, and 2014 down to 1925 only where
        // items exist.
        if (i >= history_years) {
            // The map is keyed by interned strings, so the year's text has to be interned before
            // the lookup.
            const auto found = counted.find(str::string_pool::instance().intern(str::text_range(text)));
            if (found == counted.end() || found->second <= 0)
                continue;
        }
        section.entries.push_back(make_entry(text, calendar_icon, search_t().add_year(in.year - i)));
    }
    return section;
}

navigation_section values(const char* title, const prop::key* k, const navigation_inputs& in)
{
    navigation_section section{title, {}, {}};
    for (const auto& [value, count] : counts_of(in, k)) {
        // The count serves only as a filter here; the number shown comes later from the entry's
        // counted search.
        if (count <= 0 || value.empty())
            continue;
        section.entries.push_back(
            make_entry(value.c_str(), k->icon, search_t().add_property(prop::key_val::of_text(k, value))));
    }
    // An unordered map gives its values in no fixed order, so the list needs the sort to be the
    // same at each rebuild.
    sort_entries(section.entries);
    return section;
}

navigation_section favourite_tags(const navigation_inputs& in)
{
    navigation_section section{"Favorite Tags", {}, {}};
    // The tags stay in the order in which they were written, and a tag written twice is listed
    // twice.
    for (const str::text_range word : str::split(in.favourite_tags, str::is_list_separator)) {
        const str::cached tag = str::string_pool::instance().intern(word);
        if (tag.empty())
            continue;
        entry_ptr entry =
            make_entry(tag.c_str(), tag_icon, search_t().add_property(prop::key_val::of_text(prop::tag, tag)));
        entry->tooltip_lines.push_back(tag_line);
        section.entries.push_back(std::move(entry));
    }
    return section;
}

// `text` without a leading "The " or "The." (any case).
const char* without_the(const std::string& text)
{
    // The offset of 4 covers "The" and the character after it. The result points into `text`, so
    // it must not outlive or be used after a change of that string.
    return str::starts_with_the(text.c_str()) ? text.c_str() + 4 : text.c_str();
}

}  // namespace

std::vector<navigation_section> build_navigation_sections(navigation_kind kind, const navigation_inputs& in)
{
    switch (kind) {
    // The order in the braces is the order of the sections in the panel.
    case navigation_kind::folders: return {folders(in), drives(in), library(in), todo(), history(in)};
    case navigation_kind::dates: return {months(in), years(in)};
    case navigation_kind::locations: return {values("Countries", prop::country, in)};
    case navigation_kind::artists: return {values("Artists", prop::album_artist, in)};
    case navigation_kind::tags: return {favourite_tags(in), values("Other Tags", prop::tag, in)};
    default: return {};
    }
}

bool navigation_item_less(const navigation_item& a, const navigation_item& b)
{
    // Comparing an item with itself must give false. So must an empty text on the left, which
    // places empty texts last; sort_entries() repeats these rules on prepared keys, and the two
    // have to change together.
    if (&a.text == &b.text || a.text.empty())
        return false;
    if (b.text.empty())
        return true;
    return str::natural_compare(without_the(a.text), without_the(b.text)) < 0;
}

std::string navigation_count_text(const item_summary& summary)
{
    const std::int32_t n = summary.items;
    // Exact up to 1000, then rounded to the nearest thousand: 1000 gives "1000", 1499 gives "1k"
    // and 1500 gives "2k".
    if (n > 0)
        return n <= 1000 ? std::to_string(n) : std::to_string((n + 500) / 1000) + "k";
    // Without items the size is shown instead, as for drives; with neither the text is empty and
    // draw_entry() leaves its room to the name.
    if (summary.total_bytes == 0)
        return {};
    char text[64];
    return prop::format_size(summary.total_bytes, text, sizeof text, /*approximate=*/true);
}

int navigation_folder_icon(const std::string& path)
{
    static const std::pair<const char*, int> icons[] = {
        {"onedrive", 89}, {"picture", 44}, {"video", 74}, {"music", 1}};
    // The first word found anywhere in the path decides, in table order and not by the position in
    // the path: "/onedrive/pictures" gets 89, and "/music/video" gets 74.
    for (const auto& [word, icon] : icons)
        if (!str::find_folded(path, word).is_null())
            return icon;
    return folder_icon;
}

void mark_current(std::vector<navigation_section>& sections, const search_t& current)
{
    for (navigation_section& section : sections)
        for (const entry_ptr& entry : section.entries)
            entry->current = entry->search.compare(current) == 0;
}

}  // namespace te
