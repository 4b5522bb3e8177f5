// tests/views/navigation_sections_test.cpp: what the navigation panel
// lists: the sections of each kind, the months and years, the values of
// the index in natural order without "The", the count texts, the folder
// icons, and the current entry.
#include "views/navigation_sections.h"

#include "metadata/property_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Keeps the order of the sections, so comparing the result checks their order as well as their
// names.
texts titles(const std::vector<te::navigation_section>& sections)
{
    texts out;
    for (const te::navigation_section& section : sections)
        out.push_back(section.title);
    return out;
}

texts entry_texts(const te::navigation_section& section)
{
    texts out;
    for (const auto& entry : section.entries)
        out.push_back(entry->text);
    return out;
}

// Builds the map the index would return. Keys are interned because the map is keyed by pooled
// strings. A count of 0 is stored rather than dropped, so the builder has to leave such values out
// itself, and a repeated value keeps its last count.
std::unordered_map<str::cached, int> counted(std::initializer_list<std::pair<const char*, int>> values)
{
    std::unordered_map<str::cached, int> out;
    for (const auto& [value, count] : values)
        out[str::string_pool::instance().intern(str::text_range(value))] = count;
    return out;
}

// Shared input for the tests below. Only the current year and month vary, which keeps the date
// lists independent of the real clock.
te::navigation_inputs inputs(int year, int month)
{
    te::navigation_inputs in;
    in.year = year;
    in.month = month;
    // The folders are not in sorted order, so the order the tests expect has to come from the
    // builder.
    in.index_folders = {te::folder_path("/home/ann/Pictures"), te::folder_path("/"),
                        te::folder_path("/home/ann/Music")};
    // Each drive is a path, a label and its used bytes. The first has no label, which exercises
    // the fallback to the path.
    in.drives = {{"/", "", 1000}, {"/media/ann/CARD", "CARD", 2048}};
    in.favourite_titles = {"Last 7 days", "Top Rated", "No path"};
    // Titles and paths are matched by position, so both lists must keep the same length. The empty
    // third path leaves "No path" without a search.
    in.favourite_paths = {"created:7", "rating:5", ""};
    // Mixes a comma, a semicolon and a quoted name with a space, and all three tags must come out
    // whole.
    in.favourite_tags = "family, \"new york\";food";
    in.value_counts = [](const char* key) {
        // The key is turned into a std::string because comparing two `const char*` would compare
        // addresses, not text. Keys other than these two get an empty map, so their sections have
        // headings but no indexed values.
        if (std::string(key) == "Year")
            return counted({{"2010", 3}, {"2001", 0}, {"1990", 1}});
        if (std::string(key) == "AlbumArtist")
            return counted({{"The Beatles", 2}, {"Abba", 1}, {"Track 10", 1}, {"Track 2", 1}, {"gone", 0}});
        return counted({});
    };
    return in;
}

TEST(NavigationSections, EachKindListsItsSections)
{
    const te::navigation_inputs in = inputs(2026, 3);
    EXPECT_EQ(titles(te::build_navigation_sections(te::navigation_kind::folders, in)),
              (texts{"Folders", "Drives", "Library", "Todo", "History"}));
    EXPECT_EQ(titles(te::build_navigation_sections(te::navigation_kind::dates, in)), (texts{"Last 12 months", "Years"}));
    EXPECT_EQ(titles(te::build_navigation_sections(te::navigation_kind::locations, in)), (texts{"Countries"}));
    EXPECT_EQ(titles(te::build_navigation_sections(te::navigation_kind::artists, in)), (texts{"Artists"}));
    EXPECT_EQ(titles(te::build_navigation_sections(te::navigation_kind::tags, in)),
              (texts{"Favorite Tags", "Other Tags"}));
    EXPECT_TRUE(te::build_navigation_sections(te::navigation_kind::none, in).empty());
    // A value outside the enumeration must give an empty list, just as `none` does.
    EXPECT_TRUE(te::build_navigation_sections(static_cast<te::navigation_kind>(9), in).empty());
    // These inputs are default-made, so `value_counts` was not set and the builder has to cope
    // without it.
    EXPECT_EQ(te::build_navigation_sections(te::navigation_kind::locations, {}).size(), 1u)
        << "an empty index still shows the heading";
}

TEST(NavigationSections, FoldersDrivesLibraryTodoAndHistory)
{
    const auto sections = te::build_navigation_sections(te::navigation_kind::folders, inputs(2026, 3));
    EXPECT_EQ(entry_texts(sections[0]), (texts{"/", "Music", "Pictures"})) << "the root keeps its whole text";
    // The entry's text is only the last part of the path, while the heading keeps the full path.
    EXPECT_EQ(sections[0].entries[2]->heading, "/home/ann/Pictures");
    EXPECT_EQ(sections[0].entries[2]->icon, 44);
    EXPECT_EQ(sections[0].entries[1]->icon, 1);
    // An entry carries two searches: `search` is what a click runs, and `counted` is what its
    // number is computed from. They differ here only in whether sub-folders are included.
    EXPECT_FALSE(sections[0].entries[2]->search.selectors.front().recursive) << "a click opens the folder";
    EXPECT_TRUE(sections[0].entries[2]->counted->selectors.front().recursive) << "its count covers sub-folders";

    EXPECT_EQ(entry_texts(sections[1]), (texts{"/", "CARD"})) << "drives by label";
    EXPECT_EQ(sections[1].entries[1]->summary.total_bytes, 2048u) << "used bytes shown at once";
    // A drive has no count search, since its size is already known from the inputs.
    EXPECT_FALSE(sections[1].entries[1]->counted);

    EXPECT_EQ(entry_texts(sections[2]), (texts{"Last 7 days", "Top Rated"})) << "a slot without a path is skipped";
    EXPECT_EQ(entry_texts(sections[3]), (texts{"For action", "For delete"}));
    EXPECT_EQ(sections[3].entries[0]->search.text(), "@action");
    EXPECT_EQ(entry_texts(sections[4]),
              (texts{"2026", "2025", "2024", "2023", "2022", "2021", "2020", "2019", "2018", "2017"}));
}

TEST(NavigationSections, MonthsCrossIntoTheYearBeforeAndOldYearsNeedItems)
{
    const auto dates = te::build_navigation_sections(te::navigation_kind::dates, inputs(2026, 1));
    const texts months = entry_texts(dates[0]);
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[0], "January 2026");
    // One month back from January must also lower the year. Eleven months back from January 2026
    // is February 2025, so the list covers twelve months without a repeat.
    EXPECT_EQ(months[1], "December 2025");
    EXPECT_EQ(months[11], "February 2025");
    EXPECT_EQ(dates[0].entries[1]->search.text(), te::search_t().add_year(2025).add_month(12).text());

    const texts years = entry_texts(dates[1]);
    // 2026 to 2017 are listed regardless of items. Older years follow in descending order, and
    // only when their count is above 0.
    EXPECT_EQ(years.size(), 12u) << "ten always, and 2010 and 1990 held by items; 2001 has none";
    EXPECT_EQ(years[9], "2017");
    EXPECT_EQ(years[10], "2010");
    EXPECT_EQ(years[11], "1990");
    // The lambda is called on the spot, so `value_counts` can be replaced before the inputs are
    // passed on. 2026 - 1920 is 106 years, over the limit of 99, so 1920 is dropped although it
    // has 4 items.
    const auto too_old = te::build_navigation_sections(te::navigation_kind::dates, [] {
        te::navigation_inputs in = inputs(2026, 5);
        in.value_counts = [](const char*) { return counted({{"1920", 4}}); };
        return in;
    }());
    EXPECT_EQ(too_old[1].entries.size(), 10u) << "at most 99 years back";
}

TEST(NavigationSections, ValuesSortNaturallyWithoutThe)
{
    const auto artists = te::build_navigation_sections(te::navigation_kind::artists, inputs(2026, 3));
    // "The Beatles" sorts under B but keeps its full text. Digits compare as numbers, so 2 comes
    // before 10 where plain text order would reverse them. "gone" has a count of 0 and is missing.
    EXPECT_EQ(entry_texts(artists[0]), (texts{"Abba", "The Beatles", "Track 2", "Track 10"}));
    EXPECT_EQ(artists[0].entries[0]->tooltip_icon, prop::album_artist->icon);

    const auto tags = te::build_navigation_sections(te::navigation_kind::tags, inputs(2026, 3));
    // Favourite tags keep the order they were written in and are not sorted, or "food" would come
    // before "new york".
    EXPECT_EQ(entry_texts(tags[0]), (texts{"family", "new york", "food"}));
    // The quotes are removed for the entry's text but return in the search, where the space would
    // otherwise split the tag.
    EXPECT_EQ(tags[0].entries[1]->search.text(), "#\"new york\"");
}

TEST(NavigationSections, CountTextsAndFolderIcons)
{
    const struct {
        std::int32_t items;
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {1, 0, "1"}, {1000, 0, "1000"}, {1001, 0, "1k"}, {1500, 0, "2k"}, {2400, 0, "2k"}, {0, 0, ""},
    };
    for (const auto& c : cases) {
        te::item_summary summary;
        summary.items = c.items;
        summary.total_bytes = c.bytes;
        EXPECT_EQ(te::navigation_count_text(summary), c.text) << c.items;
    }
    // Only the bytes are set, so the text has to fall back from the item count to the size.
    te::item_summary drive;
    drive.total_bytes = 2048;
    EXPECT_FALSE(te::navigation_count_text(drive).empty()) << "no items but bytes: the size";

    // The path also holds "Pictures", yet it does not get that icon, so the OneDrive match takes
    // precedence.
    EXPECT_EQ(te::navigation_folder_icon("/home/ann/OneDrive/Pictures"), 89);
    // The match ignores case and also finds the word inside a longer folder name.
    EXPECT_EQ(te::navigation_folder_icon("/home/ann/Bilder-PICTURES"), 44);
    EXPECT_EQ(te::navigation_folder_icon("/home/ann/Videos"), 74);
    // The bytes C3 BA are the UTF-8 form of an accented u. The second escape ends before the s,
    // which is not a hexadecimal digit.
    EXPECT_EQ(te::navigation_folder_icon("/home/ann/M\xC3\xBAsica"), 1) << "accents ignored";
    EXPECT_EQ(te::navigation_folder_icon("/srv/photos"), 21);
}

TEST(NavigationSections, TheCurrentSearchIsMarked)
{
    // Not const, because `mark_current` sets the flag on the entries in place.
    auto sections = te::build_navigation_sections(te::navigation_kind::folders, inputs(2026, 3));
    te::mark_current(sections, te::search_t().add_year(2024));
    // Counting over all sections proves that nothing else is marked. Checking the 2024 entry alone
    // would miss a second mark.
    int marked = 0;
    for (const auto& section : sections)
        for (const auto& entry : section.entries)
            marked += entry->current ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(sections[4].entries[2]->current);
}

}  // namespace
