// Tests of property sets: insertion order, lookups, merging, texts and
// the counting of values.
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace property_set_test {
namespace {

str::cached intern(const char* text)
{
    return str::string_pool::instance().intern(text);
}

// The value() call unwraps the result unchecked, so callers must pass a real calendar date and
// time.
te::date_t date_of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return te::date_t::from_civil({year, month, day, hour, minute, second, 0}).value();
}

// Copies into std::string so that vectors compare by content; comparing the pointers would test
// addresses instead. A null pointer must not be passed.
std::vector<std::string> texts_of(const std::vector<const char*>& texts)
{
    return {texts.begin(), texts.end()};
}

// Gives one pointer per entry, so a key with three tags appears three times.
std::vector<const prop::key*> keys_of(const prop::set& s)
{
    std::vector<const prop::key*> keys;
    for (const prop::key_val& e : s)
        keys.push_back(e.key);
    return keys;
}

prop::set tags(std::initializer_list<const char*> words)
{
    prop::set s;
    // Words go in one at a time and in the given order, so repeats meet the set's own handling of
    // duplicates.
    for (const char* w : words)
        s.set_text(prop::tag, intern(w));
    return s;
}

TEST(PropertySet, KeepsOneEntryPerKeyInCodeOrder)
{
    prop::set s;
    s.set_text(prop::album, intern("Holiday"));
    s.set_u64_as_real(prop::size, 1000);
    s.set_date(prop::created, date_of(2019, 7, 14));
    s.set_int(prop::rating, 3);
    // The second write replaces the first: rating appears once in the key list below and reads 5.
    s.set_int(prop::rating, 5);
    EXPECT_EQ(keys_of(s), (std::vector<const prop::key*>{prop::created, prop::size, prop::album, prop::rating}));
    EXPECT_EQ(s.get_int(prop::rating, -1), 5);
    EXPECT_EQ(s.lower_bound(prop::album)->key, prop::album);
    EXPECT_EQ(s.lower_bound(prop::copyright)->key, prop::rating);  // the next code up
    // No entry has a code at or above that of year, so the search runs off the end.
    EXPECT_EQ(s.lower_bound(prop::year), s.end());
}

TEST(PropertySet, KeepsOneTagPerTextIgnoringCaseLaterSpellingWins)
{
    const prop::set s = tags({"b", "a", "B", "beach", "Beach"});
    // Five words leave three: "B" replaces "b" and "Beach" replaces "beach". The order ignores
    // case as well; plain byte order would put "B" and "Beach" before "a".
    EXPECT_EQ(texts_of(s.strings_of(prop::tag)), (std::vector<std::string>{"a", "B", "Beach"}));
    EXPECT_EQ(s.size(), 3u);
}

TEST(PropertySet, TagsStandTogetherBetweenOtherKeys)
{
    prop::set s = tags({"zebra", "apple"});
    s.set_int(prop::rating, 2);            // 0x7274, before Tag (0x7467)
    s.set_text(prop::album, intern("x"));  // 0x616C
    // Added last, yet it must land inside the existing run, between "apple" and "zebra", not at
    // its end.
    s.set_text(prop::tag, intern("mango"));
    EXPECT_EQ(keys_of(s), (std::vector<const prop::key*>{prop::album, prop::rating, prop::tag, prop::tag, prop::tag}));
    EXPECT_EQ(texts_of(s.strings_of(prop::tag)), (std::vector<std::string>{"apple", "mango", "zebra"}));
    EXPECT_EQ(s.find_all(prop::tag).size(), 3u);
    EXPECT_TRUE(s.find_all(prop::title).empty());
}

// Small sets are scanned, larger ones searched: both find the same run.
TEST(PropertySet, EntriesOfFindsTheRunOfAKey)
{
    prop::set s = tags({"zebra", "apple"});
    s.set_int(prop::rating, 0);  // empty entries are part of the run
    EXPECT_EQ(s.entries_of(prop::tag).size(), 2u);
    EXPECT_EQ(s.entries_of(prop::rating).size(), 1u);
    EXPECT_TRUE(s.entries_of(prop::album).empty());
    // Thirty new tags, tag100 to tag129, join the two above to make a run of 32, enough to leave
    // the small-set path.
    for (int i = 0; i < 30; ++i)
        s.set_text(prop::tag, intern(("tag" + std::to_string(100 + i)).c_str()));
    // Album sorts before Tag, so the run no longer starts at the first entry of the set.
    s.set_text(prop::album, intern("x"));
    // Taken after the last insertion because the run views the set's own entries, as the address
    // check below shows.
    const auto run = s.entries_of(prop::tag);
    ASSERT_EQ(run.size(), 32u);
    EXPECT_EQ(&run.front(), &*s.lower_bound(prop::tag));
    EXPECT_EQ(run.back().key, prop::tag);
    EXPECT_EQ(s.entries_of(prop::album).size(), 1u);
    EXPECT_TRUE(s.entries_of(prop::title).empty());
    EXPECT_EQ(s.lower_bound(prop::year), s.end());
}

TEST(PropertySet, GettersTreatEmptyEntriesAsAbsent)
{
    prop::set s;
    // A zero rating is stored but counts as unset, so get_int hands back the caller's fallback.
    s.set_int(prop::rating, 0);
    s.set_text(prop::title, intern(""));
    // 180 degrees marks a coordinate as unset, whereas 0 is a real one.
    s.set_real(prop::latitude, 180.0f);
    s.set_pair(prop::dimensions, 1920, 1080);
    s.set_date(prop::created, date_of(2019, 7, 14, 10, 20, 30));
    s.set_real(prop::focal_length, 35.0f);
    s.set_string(prop::album, std::string("Summer"));

    EXPECT_EQ(s.get_int(prop::rating, -1), -1);
    EXPECT_TRUE(s.is_null(prop::rating));
    EXPECT_STREQ(s.get_text(prop::title, "none"), "none");
    EXPECT_TRUE(s.is_null(prop::title));
    EXPECT_EQ(s.get_real(prop::latitude, 1.5f), 1.5f);
    EXPECT_EQ(s.get_pair(prop::dimensions, {0, 0}), std::make_pair(1920, 1080));
    EXPECT_EQ(s.get_date(prop::created, te::date_t()), date_of(2019, 7, 14, 10, 20, 30));
    EXPECT_EQ(s.get_real(prop::focal_length, 0), 35.0f);
    // Compares addresses, not characters: a text given as std::string must end up in the same pool
    // as one given through intern.
    EXPECT_EQ(s.get_text(prop::album, nullptr), intern("Summer").c_str());
    EXPECT_TRUE(s.is_null(prop::copyright));
    EXPECT_EQ(s.get_int(prop::iso, 7), 7);
    // Lookups match keys by address, not by code neighbourhood.
    EXPECT_EQ(s.get_int(prop::null, 9), 9);
}

TEST(PropertySet, LocationAndSizeReadEmptyValuesAsAbsent)
{
    prop::set s;
    EXPECT_FALSE(s.has_location());
    EXPECT_EQ(s.get_size(), 0u);
    s.set_real(prop::latitude, -180.0f);
    EXPECT_FALSE(s.has_location());
    // Latitude still holds the unset mark -180 here, so one real coordinate is enough for
    // has_location.
    s.set_real(prop::longitude, 0.0f);  // 0 is a place
    EXPECT_TRUE(s.has_location());
    // This is 1.5 times 2 to the 20th, which a float holds exactly, so the size survives storage
    // as a real.
    s.set_u64_as_real(prop::size, 1'572'864);
    EXPECT_EQ(s.get_size(), 1'572'864u);
    // The fraction is cut off, not rounded: 12.9 reads as 12.
    s.set_real(prop::size, 12.9f);
    EXPECT_EQ(s.get_size(), 12u);
}

TEST(PropertySet, MergeKeepsFileSystemValuesAndSkipsEmptyOnes)
{
    prop::set target;
    target.set_u64_as_real(prop::size, 20);
    target.set_text(prop::title, intern("old"));
    prop::set other;
    other.set_text(prop::title, intern(""));
    other.set_u64_as_real(prop::size, 10);
    // A full copy, so the comparison after the merge would notice a change to any entry. The empty
    // title and the size of 10 must both be left behind.
    const prop::set before = target;
    target.merge(other);
    EXPECT_EQ(target, before);

    other.set_text(prop::file_name, intern("b.jpg"));
    other.set_date(prop::modified, date_of(2019, 1, 1));
    other.set_text(prop::title, intern("new"));
    other.set_int(prop::rating, 4);
    target.merge(other);
    EXPECT_STREQ(target.get_text(prop::title, ""), "new");
    EXPECT_EQ(target.get_int(prop::rating, 0), 4);
    EXPECT_EQ(target.get_real(prop::size, 0), 20.0f);
    // The file name and modified date are held back even though the target has none of its own, so
    // the rule is more than a ban on overwriting.
    EXPECT_TRUE(target.is_null(prop::file_name));
    EXPECT_TRUE(target.is_null(prop::modified));
}

TEST(PropertySet, TextJoinsSortedQuotedTagsOrFormatsOneValue)
{
    // The tags come out sorted without regard to case, and the one holding a space is quoted so
    // that it still reads as a single tag.
    const prop::set s = tags({"zebra", "Apple", "new york"});
    EXPECT_EQ(s.text(prop::tag, false), "Apple \"new york\" zebra");

    prop::set rated;
    rated.set_int(prop::rating, 2);
    EXPECT_EQ(rated.text(prop::rating, false), "2 stars");
    EXPECT_EQ(rated.text(prop::album, true), "");
    char out[64];
    EXPECT_STREQ(rated.format_value(prop::rating, out, false), "2 stars");
    // An absent key gives an empty string, not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(rated.format_value(prop::album, out, true), "");
}

TEST(PropertySet, YearOfCountsLeapYears)
{
    // The dated rows sit on the first or last day of a year, where a leap day miscounted would
    // give the neighbouring year. The default date has no year and gives 0.
    const struct {
        te::date_t date;
        int year;
    } cases[] = {
        {date_of(2000, 12, 31, 23, 59, 59), 2000}, {date_of(2001, 1, 1), 2001}, {date_of(1999, 12, 31), 1999},
        {date_of(2004, 12, 31), 2004},             {date_of(2100, 1, 1), 2100}, {te::date_t(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prop::year_of(c.date), c.year) << c.year;
}

// A stand-in for the item index's value counters.
struct fake_summary {
    // Net count of calls: an add raises it by one and a removal lowers it, so equal numbers of
    // both end at 0.
    int files = 0;
    void add_properties(const std::string& file, const prop::set&, bool add)
    {
        EXPECT_EQ(file, "a.jpg");
        files += add ? 1 : -1;
    }
};

// Orders by property name and then by text, so two counters are the same only if both parts match
// exactly, case included.
struct counter_key {
    std::string name;
    std::string text;
    bool operator<(const counter_key& o) const { return std::tie(name, text) < std::tie(o.name, o.text); }
};

// Mixes values that are counted with ones that are left out. The album text has 70 characters,
// over the limit of 64 for a counted text.
prop::set counted_set()
{
    prop::set s = tags({"sea", "sun"});
    s.set_date(prop::created, date_of(2019, 7, 14));
    s.set_int(prop::rating, 0);                      // summarised, empty: "Unrated"
    s.set_text(prop::title, intern("not summarised"));
    s.set_text(prop::album, intern(std::string(70, 'x').c_str()));  // too long
    s.set_text(prop::camera, intern(""));            // empty text
    return s;
}

TEST(PropertySetCounting, CountValuesAddsAndRemovesTheFileShare)
{
    std::map<counter_key, fake_summary> counters;
    const prop::set s = counted_set();
    s.count_values(std::string("a.jpg"), counters, /*add=*/true);

    std::map<std::string, int> seen;
    for (const auto& [k, summary] : counters)
        seen[k.name + "=" + k.text] = summary.files;
    // One date feeds two counters, its month and its year. The empty rating is counted as
    // "Unrated" and the empty camera text under an empty name, while title and album leave no
    // trace.
    EXPECT_EQ(seen, (std::map<std::string, int>{{"Camera=", 1},
                                                {"Created=July 2019", 1},
                                                {"Rating=Unrated", 1},
                                                {"Tag=sea", 1},
                                                {"Tag=sun", 1},
                                                {"Year=2019", 1}}));

    // Taking away the same set must undo each addition. The counters themselves may stay in the
    // map, at 0.
    s.count_values(std::string("a.jpg"), counters, /*add=*/false);
    for (const auto& [k, summary] : counters)
        EXPECT_EQ(summary.files, 0) << k.name << "=" << k.text;
}

TEST(PropertySetCounting, CountValueWordsSkipsEmptyAndLongTexts)
{
    prop::value_word_counts counts;
    counted_set().count_value_words(counts);
    // A second set adds to the same counts, as counting does not start afresh on each call.
    tags({"SEA"}).count_value_words(counts);

    std::map<std::string, int> seen;
    for (const auto& [k, n] : counts)
        seen[std::string(k.first) + "=" + k.second] = n;
    // Must come before the lookups below, since operator[] inserts a missing key and would change
    // the size.
    EXPECT_EQ(seen.size(), 5u);
    // Summed because the test leaves open which spelling holds the count for the two sets.
    EXPECT_EQ(seen["Tag=sea"] + seen["Tag=SEA"], 2);
    EXPECT_EQ(seen["Year=2019"], 1);
    EXPECT_EQ(seen["Rating=Unrated"], 1);
    // Unlike count_values above, this way of counting skips the empty camera text. Asking with
    // count() inserts nothing.
    EXPECT_EQ(seen.count("Camera="), 0u);
}

}  // namespace
}  // namespace property_set_test
