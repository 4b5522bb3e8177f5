// Grouping the shown items into breaks: which groups appear in which order
// with which titles, how their headers act, and the display modes they keep.
#include "catalogue/item_grouping.h"

#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "catalogue/section_display_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sorts in-memory items into titled groups and checks the titles, keys, order, header clicks and
// display modes. Nothing is read from disk: the helpers make items from bare records and tests set
// the properties that matter. build_groups receives the items, the search, the sort order and
// today's day number, and wires the header elements to the actions object passed in. The recording
// version of that object notes navigation, selection and layout requests, so a test first groups,
// then clicks, then looks at what was recorded. Display modes live in a separate object that
// outlasts a single grouping.
class recording_actions final : public te::browse_actions_i {
public:
    std::vector<std::string> navigated;
    std::size_t selected = 0;
    int layouts = 0;

    void navigate(const te::search_t& search) override { navigated.push_back(search.text()); }
    void select_items(const std::vector<std::shared_ptr<te::drawable_item>>& items) override { selected = items.size(); }
    void open_with_desktop(const te::file_path&) override {}
    void request_layout() override { ++layouts; }
};

te::date_t at_day(std::uint64_t day_number)
{
    // Half a day is added to reach noon, well away from both ends of the day, so the item falls
    // clearly on the day asked for.
    return te::date_t(day_number * te::date_t::ticks_per_day + te::date_t::ticks_per_day / 2);
}

te::date_t civil(int year, int month, int d)
{
    // The date must exist in the calendar, as the optional result is used without a test.
    return *te::date_t::from_civil(te::civil_time{year, month, d, 12, 0, 0, 0});
}

std::shared_ptr<te::file_item> file(const std::string& name, const std::string& folder = "/m")
{
    te::listed_file record;
    record.path = te::file_path(folder + "/" + name);
    // SizeStep in key_title_cases depends on these 1000 bytes for its title "1kb".
    record.size = 1000;
    return std::make_shared<te::file_item>(record);
}

std::shared_ptr<te::folder_item> folder(const std::string& path)
{
    te::listed_folder record;
    record.folder = te::folder_path(path);
    return std::make_shared<te::folder_item>(record);
}

std::shared_ptr<te::file_item> track(const std::string& name, const char* artist, const char* album, int year)
{
    const auto item = file(name);
    item->properties.set_string(prop::album_artist, artist);
    // A null album or a year of 0 leaves the property unset, which differs from storing an empty
    // text or a zero.
    if (album)
        item->properties.set_string(prop::album, album);
    if (year)
        item->properties.set_int(prop::year, year);
    return item;
}

struct Grouping : testing::Test {
    recording_actions actions;
    te::section_display_modes modes;
    std::vector<std::shared_ptr<te::item_break>> groups;
    // Taken once per test, so the dates built from it and the day handed to build_groups agree
    // even if midnight passes in between.
    std::uint64_t today = te::date_t::now().day_number();

    void group(const te::item_set& set, const char* query, te::sort_order order = te::sort_order::standard)
    {
        // The vector is filled anew on each call: tests group several times and expect only the
        // groups of the last call.
        te::build_groups(set, groups, actions, te::search_t::parse(query), order, modes, today);
    }

    // The first title of each group, in order.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const auto& g : groups)
            out.push_back(g->titles.empty() ? std::string() : g->titles.front());
        return out;
    }

    // Returns the first match only; with two groups titled "Ann" the second cannot be reached this
    // way. It throws when nothing matches, since a reference has to be returned.
    const te::item_break& titled(const std::string& title) const
    {
        for (const auto& g : groups)
            if (!g->titles.empty() && g->titles.front() == title)
                return *g;
        throw std::runtime_error("no group titled " + title);
    }

    // Clicks the first header element whose text is `text`.
    void click(const te::item_break& g, const std::string& text)
    {
        // Elements that show the text but have no click are passed over, and the search ends at
        // the first click, so one call acts once.
        for (const te::header_element& e : g.elements.elements())
            if (e.text == text && e.click)
                return e.click();
        FAIL() << "no clickable " << text;
    }
};

TEST_F(Grouping, FoldersThenKindsThenOthers)
{
    te::item_set set;
    // Handed over in reverse; the folder named "a" must come first in its group all the same.
    set.folders = {folder("/m/b"), folder("/m/a")};
    set.files = {file("x.jpg"), file("y.jpg"), file("clip.mp4"), file("song.mp3"), file("notes.txt"),
                 file("list.m3u")};
    group(set, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"2 Folders", "2 photos", "1 video", "1 audio", "2 other"}));
    std::vector<std::string> keys;
    std::vector<int> modes_seen;
    for (const auto& g : groups) {
        keys.push_back(g->key_text);
        modes_seen.push_back(g->display_mode);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"@folders", "@photo", "@video", "@audio", "@other"}));
    // Folders, audio and other files start in mode 1, photos and videos in mode 0.
    EXPECT_EQ(modes_seen, (std::vector<int>{1, 0, 0, 1, 1}));
    EXPECT_TRUE(groups.back()->other_group);
    EXPECT_EQ(groups[0]->icon, te::item_icon::folder);
    EXPECT_EQ(groups[1]->icon, te::item_icon::photos_group);
    EXPECT_EQ(groups[2]->icon, te::item_icon::video);
    EXPECT_EQ(groups[3]->icon, te::item_icon::audio);
    EXPECT_EQ(groups[4]->icon, te::item_icon::file);
    EXPECT_EQ(groups[0]->summary.folders, 2);
    EXPECT_STREQ(static_cast<te::folder_item&>(*groups[0]->items[0]).name, "a");

    click(*groups[1], "2 photos");
    EXPECT_EQ(actions.selected, 2u);
}

TEST_F(Grouping, FlattenOnlyForOneFolder)
{
    te::item_set set;
    set.folders = {folder("/tmp/x")};
    group(set, "/tmp");
    click(*groups[0], "flatten");
    EXPECT_EQ(actions.navigated, (std::vector<std::string>{"/tmp/**"}));
    // With two folders in the search there is no single one to flatten, so the header must not
    // offer it at all.
    group(set, "/tmp /usr");
    for (const te::header_element& e : groups[0]->elements.elements())
        EXPECT_NE(e.text, "flatten");
}

TEST_F(Grouping, RecentDaysNewestFirstFoldersLast)
{
    te::item_set set;
    set.folders = {folder("/m/sub")};
    // Out of order on purpose, with today twice: the four photos must give three day groups, the
    // first holding two items.
    const std::uint64_t days[] = {today - 3, today, today - 1, today};
    for (int i = 0; i < 4; ++i) {
        set.files.push_back(file("p" + std::to_string(i) + ".jpg"));
        set.files.back()->properties.set_date(prop::created, at_day(days[i]));
    }
    group(set, "created:7");
    // Only today and yesterday have names of their own; an older day is titled by its date text.
    const std::string third = at_day(today - 3).to_date_text(false);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Today", "Yesterday", third, "1 Folders"}));
    EXPECT_EQ(groups[0]->items.size(), 2u);
    click(*groups[0], "Today");
    EXPECT_EQ(actions.navigated.size(), 1u);
}

TEST_F(Grouping, LongerPeriodsGroupByMonth)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg"), file("c.jpg")};
    set.files[0]->properties.set_date(prop::created, civil(2020, 6, 3));
    set.files[1]->properties.set_date(prop::created, civil(2020, 6, 20));
    set.files[2]->properties.set_date(prop::created, civil(2021, 2, 1));
    // The items are grouped as given and not filtered by the search, so photos of 2020 and 2021
    // can stand in for recent ones. The span of 60 days is what selects months instead of days.
    group(set, "created:60");
    EXPECT_EQ(titles(), (std::vector<std::string>{"February 2021", "June 2020"}));
    click(titled("June 2020"), "June 2020");
    // The expected text is built through the search type itself, so the test does not depend on
    // how a month is written.
    EXPECT_EQ(actions.navigated.back(), te::search_t().add_month(6).add_year(2020).text());
}

struct date_order_case {
    const char* name;
    te::sort_order order;
    // Holds the address of the key variable, not its value. The table is built at program start,
    // when the key might not be set yet; it is followed only while the test runs.
    const prop::key* const* key;
    const char* query;
    std::vector<std::string> titles;
};

// Six photos on four days of two months: one group per month, each titled
// once, unless the search asks for a span of days; the newest month first,
// as the photos inside each month are.
const date_order_case date_order_cases[] = {
    {"CreatedByMonth", te::sort_order::date_created, &prop::created, "", {"July 2020", "June 2020"}},
    {"ModifiedByMonth", te::sort_order::date_modified, &prop::modified, "", {"July 2020", "June 2020"}},
    {"CreatedLongSpanByMonth", te::sort_order::date_created, &prop::created, "modified:60",
     {"July 2020", "June 2020"}},
};

class DateOrders : public testing::TestWithParam<date_order_case> {};

TEST_P(DateOrders, GroupByMonthOutsideDayMode)
{
    const date_order_case& c = GetParam();
    te::item_set set;
    // Photos p0 to p3 fall on 3, 3, 9 and 20 June, p4 and p5 on 2 and 15 July. Newest first, July
    // therefore lists p5 before p4.
    const int days[] = {3, 3, 9, 20, 2, 15};
    for (int i = 0; i < 6; ++i) {
        set.files.push_back(file("p" + std::to_string(i) + ".jpg"));
        set.files.back()->properties.set_date(*c.key, civil(2020, i < 4 ? 6 : 7, days[i]));
    }
    recording_actions actions;
    te::section_display_modes modes;
    std::vector<std::shared_ptr<te::item_break>> groups;
    te::build_groups(set, groups, actions, te::search_t::parse(c.query), c.order, modes,
                     te::date_t::now().day_number());
    std::vector<std::string> titles;
    for (const auto& g : groups)
        titles.push_back(g->titles.empty() ? std::string() : g->titles.front());
    EXPECT_EQ(titles, c.titles);
    // The order inside the month is checked only for the created date. An empty result also stops
    // here, as the failed comparison above does not end the test and front() needs a group.
    if (c.key != &prop::created || groups.empty())
        return;
    std::vector<std::string> first_month;
    for (const auto& item : groups.front()->items)
        first_month.emplace_back(static_cast<const te::file_item&>(*item).name.c_str());
    EXPECT_EQ(first_month, (std::vector<std::string>{"p5.jpg", "p4.jpg"})) << "one direction: newest first";
}

INSTANTIATE_TEST_SUITE_P(Orders, DateOrders, testing::ValuesIn(date_order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grouping, DateOrderGroupsByDayInDayMode)
{
    te::item_set set;
    // Two of the three photos share a day, so two groups must come out, not three.
    const std::uint64_t days[] = {today - 3, today, today - 3};
    for (int i = 0; i < 3; ++i) {
        set.files.push_back(file("p" + std::to_string(i) + ".jpg"));
        set.files.back()->properties.set_date(prop::created, at_day(days[i]));
    }
    group(set, "created:7", te::sort_order::date_created);
    const std::string third = at_day(today - 3).to_date_text(false);
    ASSERT_EQ(groups.size(), 2u);
    std::vector<std::string> got = titles();
    // Both lists are sorted first, so this test fixes which day groups exist but not their order.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want{"Today", third};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// Grouped by day (a search of the last days sorted by date taken), the
// files without a taken date are one group titled "No Date" that searches
// for files without one, as when grouped by month.
TEST_F(Grouping, DayGroupsNameTheUndated)
{
    te::item_set set;
    set.files = {file("dated.jpg"), file("undated.jpg")};
    set.files[0]->properties.set_date(prop::created, at_day(today));
    // The search is about the modified date while the sort order is about the created one. The 7
    // days choose grouping by day; the sort order decides which date is used.
    group(set, "modified:7", te::sort_order::date_created);
    std::vector<std::string> got = titles();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"No Date", "Today"}));
    click(titled("No Date"), "No Date");
    EXPECT_EQ(actions.navigated.back(), te::search_t().add_without(prop::created).text());
}

// Sorted by type, the title of a format searches that format; files whose
// format was not read (a damaged photo) are titled by their extension and
// search nothing, not every file whose format is known.
TEST_F(Grouping, TypeTitlesSearchTheFormatWhenKnown)
{
    te::item_set set;
    set.files = {file("a.png"), file("b.jpg")};
    // Only the PNG gets a format. Its title still shows the extension, while the click searches
    // for the stored format.
    set.files[0]->properties.set_string(prop::format, "PNG");
    group(set, "", te::sort_order::type);
    click(titled(".png"), ".png");
    EXPECT_EQ(actions.navigated.back(), "Format:PNG");
    // The title may be shown, but it must not be clickable.
    for (const te::header_element& e : titled(".jpg").elements.elements())
        EXPECT_FALSE(e.text == ".jpg" && e.click);
}

TEST_F(Grouping, SingleYearByMonthWithNoDateGroup)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg"), file("undated.jpg")};
    set.files[0]->properties.set_date(prop::created, civil(2020, 3, 1));
    set.files[1]->properties.set_date(prop::created, civil(2020, 1, 9));
    // A search for a single year runs forward, January before March, with the undated files in
    // front; the searches by recent days put the newest first.
    group(set, "2020");
    EXPECT_EQ(titles(), (std::vector<std::string>{"No Date", "January 2020", "March 2020"}));
}

TEST_F(Grouping, AlbumsAndTheirModes)
{
    te::item_set set;
    set.files = {
        track("single.mp3", "Ann", "Lonely", 2001),  // an album of one track joins the audio group
        track("old1.mp3", "Ann", "Rain", 2015), track("old2.mp3", "Ann", "Rain", 2016),
        track("new1.mp3", "Ann", "Sun", 2019), track("new2.mp3", "Ann", "Sun", 0),
    };
    group(set, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Ann", "Ann", "1 audio"}));
    // The key holds one year per album: 2016 for "Rain", whose tracks say 2015 and 2016, and 2019
    // for "Sun", where one track has no year.
    EXPECT_EQ(groups[0]->key_text, "Ann|2019Sun");  // the newer album first
    EXPECT_EQ(groups[0]->titles, (std::vector<std::string>{"Ann", "Sun", "2019"}));
    EXPECT_EQ(groups[1]->key_text, "Ann|2016Rain");
    EXPECT_TRUE(groups[0]->music_album);
    EXPECT_EQ(groups[0]->display_mode, 1);

    struct mix { int items; int audio; bool album; };
    // The share of audio files decides: 4 of 5 (80%) make an album, 3 of 4 (75%) do not, 2 of 2
    // do. The first two mixes hold one photo each, so the number of other files alone is not what
    // counts.
    for (const mix m : {mix{5, 4, true}, mix{4, 3, false}, mix{2, 2, true}}) {
        SCOPED_TRACE(m.items);
        te::item_set mixed;
        for (int i = 0; i < m.items; ++i)
            mixed.files.push_back(track("t" + std::to_string(i) + (i < m.audio ? ".mp3" : ".jpg"), "Bo",
                                        ("Mix" + std::to_string(m.items)).c_str(), 0));
        group(mixed, "");
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0]->music_album, m.album);
        // An album starts in mode 1 like other audio; the mix that is no album starts in mode 0.
        EXPECT_EQ(groups[0]->display_mode, m.album ? 1 : 0);
    }
}

TEST_F(Grouping, CameraOrderNamesTheUnknown)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg")};
    set.files[0]->properties.set_string(prop::camera_manufacturer, "Canon");
    set.files[0]->properties.set_string(prop::camera, "EOS 5D");
    group(set, "", te::sort_order::camera);
    // The title is the camera alone, without its manufacturer.
    EXPECT_EQ(titles(), (std::vector<std::string>{"EOS 5D", "Unknown"}));
    click(titled("Unknown"), "Unknown");
    EXPECT_EQ(actions.navigated.back(), te::search_t().add_without(prop::camera).text());
}

TEST_F(Grouping, RatingOrderNamesTheUnrated)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg"), file("c.jpg")};
    set.files[0]->properties.set_int(prop::rating, 4);
    group(set, "", te::sort_order::rating);
    // Both files without a rating share one group instead of getting a group of zero stars.
    EXPECT_EQ(titled("Unrated").items.size(), 2u);
    click(titled("Unrated"), "Unrated");
    EXPECT_EQ(actions.navigated.back(), te::search_t().add_without(prop::rating).text());
    click(titled("4 stars"), "4 stars");
    EXPECT_EQ(actions.navigated.back(), "Rating:4");
}

TEST_F(Grouping, UnknownKindsAlwaysInOther)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("data.bin")};
    // The orders are walked by number, so one with a number above 9 is not tried here. In each of
    // them data.bin must end up alone in the last group.
    for (int order = 0; order <= 9; ++order) {
        SCOPED_TRACE(order);
        group(set, "", static_cast<te::sort_order>(order));
        // Ends the test before back() is called on an empty vector.
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(groups.back()->titles.front(), "1 other");
        EXPECT_EQ(groups.back()->items.size(), 1u);
    }
    // Shuffling puts the known kinds together under "Media", yet the unknown kind still stays
    // apart.
    group(set, "", te::sort_order::shuffle);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Media", "1 other"}));
}

TEST_F(Grouping, RelatedItemsHaveTheirOwnGroups)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg"), file("c.jpg")};
    // Kind 4 gives "Similar location" and kind 2 "Same signature". The groups come out with 2
    // before 4, although the file with 4 was added first; the file without a kind follows in its
    // normal group.
    set.files[0]->match_kind = 4;
    set.files[0]->properties.set_string(prop::city, "Paris");
    set.files[1]->match_kind = 2;
    group(set, "");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Same signature", "Similar location", "1 photo"}));
    click(titled("Similar location"), "Similar location");
    EXPECT_EQ(actions.navigated.back(), "City:Paris");
    EXPECT_EQ(titled("Same signature").display_mode, 1);
}

// A related group whose first item lacks the value it is titled by (a
// place not looked up yet, a date known only from the file system) has a
// title that searches nothing, not one for every file with such a value.
TEST_F(Grouping, RelatedTitleWithoutItsValueSearchesNothing)
{
    te::item_set set;
    set.files = {file("a.jpg"), file("b.jpg")};
    set.files[0]->match_kind = 4;
    // Kind 5 is titled "Same creation day"; no created date is set on the file, so there is no day
    // to search for.
    set.files[1]->match_kind = 5;
    group(set, "");
    for (const char* title : {"Similar location", "Same creation day"}) {
        SCOPED_TRACE(title);
        const auto& elements = titled(title).elements.elements();
        // The title has to be present and only its click absent, so the element is looked up first
        // and the test stops if it is not found.
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [&](const te::header_element& e) { return e.text == title; });
        ASSERT_NE(found, elements.end());
        EXPECT_FALSE(found->click);
    }
}

TEST_F(Grouping, DisplayModesKeptThroughTheStoredMap)
{
    te::item_set set;
    set.files = {file("a.jpg"), track("b.mp3", "Cy", "Hum", 0), track("c.mp3", "Cy", "Hum", 0)};
    group(set, "");
    // Clicks the icon elements of a header, which switch the display mode. The recorded layout
    // request only counts, so the groups stay as they are until group is called again.
    const auto toggle = [&](te::item_break& g) {
        for (const te::header_element& e : g.elements.elements())
            if (e.kind == te::header_element::type::icon)
                e.click();
    };
    toggle(*groups[0]);  // the album, "Cy" + "Hum"
    toggle(*groups[1]);  // "@photo"
    EXPECT_EQ(actions.layouts, 2);
    // Only the photo group, switched from 0 to 1, reaches the map that is saved. The album's
    // change from 1 to 0 is kept in `modes` alone.
    EXPECT_EQ(modes.stored(), (std::map<std::string, std::string>{{"@photo", "detail"}}));

    group(set, "");
    EXPECT_EQ(groups[0]->display_mode, 0);  // the album stays toggled for this run
    EXPECT_EQ(groups[1]->display_mode, 1);

    te::section_display_modes next_run;  // a new run with the saved map
    next_run.set_stored(modes.stored());
    // Groups the same items with modes that know only the saved map, as after a restart.
    te::build_groups(set, groups, actions, te::search_t(), te::sort_order::standard, next_run, today);
    EXPECT_EQ(groups[0]->display_mode, 1);  // back to its default
    EXPECT_EQ(groups[1]->display_mode, 1);
}

}  // namespace

namespace {

struct key_title_case {
    const char* name;
    te::sort_order order;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*describe)(te::file_item&);
    std::vector<std::string> titles;
};

// Each case lists all titles of its group, so "Place" expects country and city and "Show" the name
// and the season. "FormatAsWritten" expects ".JPG", the extension in the case of the file name,
// not the stored format "JPEG". Cases that set nothing check the title used when the value is
// absent.
const key_title_case key_title_cases[] = {
    {"SizeStep", te::sort_order::size, [](te::file_item&) {}, {"1kb"}},
    {"FormatAsWritten", te::sort_order::type, [](te::file_item& f) { f.properties.set_string(prop::format, "JPEG"); },
     {".JPG"}},
    {"Place", te::sort_order::location,
     [](te::file_item& f) {
         f.properties.set_string(prop::country, "France");
         f.properties.set_string(prop::city, "Nice");
     },
     {"France", "Nice"}},
    {"NoPlace", te::sort_order::location, [](te::file_item&) {}, {"No Location"}},
    {"Rating", te::sort_order::rating, [](te::file_item& f) { f.properties.set_int(prop::rating, 4); }, {"4 stars"}},
    {"Unrated", te::sort_order::rating, [](te::file_item&) {}, {"Unrated"}},
    {"UnknownPixels", te::sort_order::pixels, [](te::file_item&) {}, {"Unknown"}},
    {"Show", te::sort_order::standard,
     [](te::file_item& f) {
         f.properties.set_string(prop::show, "Wild Coast");
         f.properties.set_int(prop::season, 2);
     },
     {"Wild Coast", "2"}},
    {"NoDate", te::sort_order::date_created, [](te::file_item&) {}, {"No Date"}},
};

class KeyTitles : public testing::TestWithParam<key_title_case> {};

TEST_P(KeyTitles, TitleTheGroupFromItsFirstItem)
{
    const key_title_case& c = GetParam();
    te::item_set set;
    // Two files with equal properties must fall into one group, so a key that took in the file
    // name would fail the count below.
    for (const char* name : {"A.JPG", "B.JPG"}) {
        set.files.push_back(file(name));
        c.describe(*set.files.back());
    }
    recording_actions actions;
    te::section_display_modes modes;
    std::vector<std::shared_ptr<te::item_break>> groups;
    te::build_groups(set, groups, actions, te::search_t(), c.order, modes, te::date_t::now().day_number());
    // The lines below use groups[0], so the test ends here if there is no group.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->titles, c.titles);
    EXPECT_EQ(groups[0]->items.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Orders, KeyTitles, testing::ValuesIn(key_title_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
