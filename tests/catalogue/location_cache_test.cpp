// The offline place lookup over small tables written here: nearest place,
// places by id, place search, and tables with lines that do not parse or
// that are missing.
#include "catalogue/location_cache.h"

#include "foundation/error_log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Code, shown name, then further texts that a search also matches: "paris usa" finds the Paris in
// Illinois through the USA field, though the result shows "United States".
const char* const countries_table =
    "GB\tUnited Kingdom\tGBR\tUK\tGreat Britain\n"
    "FR\tFrance\tFRA\tFrankreich\n"
    "US\tUnited States\tUSA\tAmerica\n"
    "FJ\tFiji\tFJI\n";

// Country code, state code, name. A state is found by both codes together, so the code 11 means
// Île-de-France only within FR.
const char* const states_table =
    "GB\tENG\tEngland\n"
    "FR\t11\tÎle-de-France\n"
    "US\tIL\tIllinois\n"
    "US\tMA\tMassachusetts\n";

// Ten places: more than one leaf of the kd-tree.
const char* const places_table =
    "1\t51.50853\t-0.12574\tENG\tGB\t8961989\tLondon\n"
    "2\t48.85341\t2.3488\t11\tFR\t2138551\tParis\n"
    "3\t39.61115\t-87.69614\tIL\tUS\t8432\tParis\n"
    "4\t42.35843\t-71.05977\tMA\tUS\t617594\tBoston\n"
    "5\t52.97633\t-0.02664\tENG\tGB\t35124\tBoston\n"
    "6\t-18.14161\t178.44149\t01\tFJ\t77366\tSuva\n"
    "7\t-16.5\t-179.5\t\tFJ\t0\tVunisea\n"
    "8\t52.2\t0.11667\tENG\tGB\t128000\tCambridge\tGranta\n"
    "9\t42.3751\t-71.10561\tMA\tUS\t105162\tCambridge\n"
    "10\t51.4\t-0.3\tENG\tGB\t1000\tLondinium\tLondon Borough\n";

// Writes the three tables under the file names the cache looks for. It must be built before the
// cache that reads from its folder and outlive it, which is why the fixture declares files first.
struct table_files {
    test_support::temp_folder folder;

    // The countries and states default to the tables above, so a test passes only what it varies.
    explicit table_files(const std::string& places, const std::string& countries = countries_table,
                         const std::string& states = states_table)
    {
        folder.write("countries.txt", countries);
        folder.write("states.txt", states);
        folder.write("locations.txt", places);
    }

    te::folder_path path() const { return te::folder_path::from_text(folder.path().c_str()); }
};

// The cache starts unloaded. find_closest and find_id load the tables on first use, but
// auto_complete doesn't, so the search tests call ensure_loaded first.
class LocationCache : public testing::Test {
protected:
    table_files files{places_table};
    te::location_cache cache{files.path()};
};

std::string text_of(const te::place_record& place)
{
    return te::location_cache::place_text(place);
}

// ---- Nearest place

struct closest_case {
    const char* name;
    double latitude;
    double longitude;
    std::uint32_t id;
};

// Distances are plain differences in degrees. For (51.42, -0.25) the squared distance is about
// 0.0029 to Londinium and 0.023 to London, so id 10 wins.
const closest_case closest_cases[] = {
    {"OnThePlace", 48.85341, 2.3488, 2},
    {"BetweenTwoNearerOne", 51.42, -0.25, 10},
    {"CambridgeNotBoston", 42.37, -71.1, 9},
    // No wrap-around at the date line: (-17, 179.9) is 1.85 degrees from
    // Suva but 359.4 from Vunisea at -179.5 (0.78 with a wrap).
    {"NoWrapEast", -17.0, 179.9, 6},
    {"NoWrapWest", -16.6, -179.9, 7},
};

// LocationCache is a plain fixture that TEST_F also uses, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class NearestPlace : public LocationCache, public testing::WithParamInterface<closest_case> {};

TEST_P(NearestPlace, FindsTheNearestInPlainDegrees)
{
    const closest_case& c = GetParam();
    EXPECT_EQ(cache.find_closest(c.latitude, c.longitude).id, c.id);
}

INSTANTIATE_TEST_SUITE_P(Places, NearestPlace, testing::ValuesIn(closest_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocationCache, NearestPlaceCarriesItsStateCountryAndCoordinates)
{
    // The query lies a little off Paris, so the coordinates checked below must be the table's own
    // and not the ones asked for. They are compared as doubles; values rounded to float would
    // fail.
    const te::place_record place = cache.find_closest(48.9, 2.3);
    EXPECT_EQ(place.id, 2u);
    EXPECT_STREQ(place.name, "Paris");
    EXPECT_STREQ(place.state, "Île-de-France");
    EXPECT_STREQ(place.country, "France");
    EXPECT_DOUBLE_EQ(place.latitude, 48.85341);
    EXPECT_DOUBLE_EQ(place.longitude, 2.3488);
    EXPECT_EQ(te::location_cache::place_text(place), "Paris, Île-de-France, France");
}

TEST(LocationCacheSmall, TableOfAtMostEightPlacesAlwaysAnswers)
{
    // Town i lies at latitude 10.i and longitude 20, so the towns run from south to north in id
    // order. This holds only up to nine: a tenth would be written 10.10 and land on town 1.
    const auto town_table = [](std::size_t count) {
        std::string places;
        for (std::size_t i = 1; i <= count; ++i)
            places += std::to_string(i) + "\t10." + std::to_string(i) + "\t20\t\tGB\t0\tTown " + std::to_string(i) + "\n";
        return places;
    };
    for (const std::size_t count : {1u, 2u, 8u}) {
        SCOPED_TRACE(count);
        const table_files files(town_table(count));
        te::location_cache cache(files.path());
        // The whole table is one leaf with no radius: even the far side of
        // the world finds the nearest place.
        EXPECT_EQ(cache.find_closest(-80, -170).id, 1u);
        // From the far north the nearest is the northernmost town, whose id equals the count.
        EXPECT_EQ(cache.find_closest(80, 170).id, count);
        EXPECT_EQ(cache.load_counts().places, static_cast<std::int32_t>(count));
    }
    // Nine places: a point beyond the circle around them all finds none.
    const table_files files(town_table(9));
    // The ninth place splits the table into more than one leaf, and the search gets a limiting
    // circle. The towns span only 10.1 to 10.9 degrees of latitude: a query at 10.42 is answered,
    // while one at -80 is some 90 degrees off.
    te::location_cache cache(files.path());
    EXPECT_EQ(cache.find_closest(10.42, 20.1).id, 4u);
    const te::place_record none = cache.find_closest(-80, -170);
    EXPECT_EQ(none.id, 0u);
    // A latitude of 180 can't belong to a real place, since the loader skips lines with a latitude
    // out of range, so the empty place can't be mistaken for a result.
    EXPECT_EQ(none.latitude, 180);
    EXPECT_EQ(none.longitude, 180);
}

// ---- Places by id

TEST_F(LocationCache, FindIdReadsTheLineBack)
{
    EXPECT_EQ(text_of(cache.find_id(3)), "Paris, Illinois, United States");
    EXPECT_EQ(text_of(cache.find_id(10)), "Londinium, England, United Kingdom");
    // A state code the country does not have leaves the state out.
    EXPECT_EQ(text_of(cache.find_id(6)), "Suva, Fiji");
    // Here the state field itself is empty, and the text must not keep a blank part or a second
    // comma for it.
    EXPECT_EQ(text_of(cache.find_id(7)), "Vunisea, Fiji");
}

TEST_F(LocationCache, FindIdOfAMissingIdGivesTheEmptyPlace)
{
    // The ids lie below the first one, just past the last one, and above the range of a signed
    // 32-bit integer.
    for (const std::uint32_t id : {0u, 11u, 4000000000u}) {
        const te::place_record place = cache.find_id(id);
        EXPECT_EQ(place.id, 0u);
        EXPECT_TRUE(place.name.empty());
        EXPECT_EQ(place.latitude, 180);
        EXPECT_EQ(place.longitude, 180);
    }
}

// ---- Place search

std::vector<std::string> shown(const std::vector<te::text_parts>& lines)
{
    // The text of a line carries the place's id and its visible text is what the user reads;
    // joining them tells apart places with the same name, such as the two called Paris.
    std::vector<std::string> out;
    for (const te::text_parts& line : lines)
        out.push_back(line.text + " " + line.visible_text());
    return out;
}

using lines = std::vector<std::string>;

// One search: what is typed, the user's country, and the complete list expected in order. An empty
// country means that none is known.
struct search_case {
    const char* name;
    const char* typed;
    const char* country;  // the user's country
    lines expected;       // id and text, nearest to London first
};

// The first word must begin one of the place's names; each later word may stand anywhere in its
// names, state or country. A single word of one or two letters is limited to the user's country:
// "bo" with GB gives only the English Boston, whereas "par" has three letters and finds both Paris
// entries.
const search_case search_cases[] = {
    {"PrefixOfAName", "par", "", {"2 Paris, Île-de-France, France", "3 Paris, Illinois, United States"}},
    {"CaseIgnored", "PARIS", "", {"2 Paris, Île-de-France, France", "3 Paris, Illinois, United States"}},
    {"FirstWordMustBeginAName", "aris", "", {}},
    {"SecondWordInCountryFurtherText", "paris usa", "", {"3 Paris, Illinois, United States"}},
    {"SecondWordInCountryCode", "boston us", "", {"4 Boston, Massachusetts, United States"}},
    {"SecondWordInStateWithoutAccents", "paris ile", "", {"2 Paris, Île-de-France, France"}},
    {"SecondWordAnywhereInside", "paris ance", "", {"2 Paris, Île-de-France, France"}},
    {"SecondWordInAnotherName", "cambridge gran", "", {"8 Cambridge, England, United Kingdom"}},
    {"SecondWordNowhere", "paris spain", "", {}},
    {"ThreeWords", "cambridge mass states", "", {"9 Cambridge, Massachusetts, United States"}},
    {"ShortWordOnlyInTheUsersCountry", "bo", "US", {"4 Boston, Massachusetts, United States"}},
    {"ShortWordOtherCountry", "bo", "GB", {"5 Boston, England, United Kingdom"}},
    {"OneLetter", "c", "GB", {"8 Cambridge, England, United Kingdom"}},
    {"ShortWordWithoutACountryFindsNothing", "bo", "", {}},
    {"TwoShortWordsAreNotLimited", "bo ma", "", {"4 Boston, Massachusetts, United States"}},
    // Reached through both of its names ("Londinium", "London Borough"):
    // listed once.
    {"PlaceWithTwoMatchingNamesOnce", "lond", "",
     {"1 London, England, United Kingdom", "10 Londinium, England, United Kingdom"}},
    {"SeparatorsOnly", " ,; ", "GB", {}},
};

class PlaceSearch : public LocationCache, public testing::WithParamInterface<search_case> {};

TEST_P(PlaceSearch, ListsMatchingPlacesNearestFirst)
{
    const search_case& c = GetParam();
    cache.ensure_loaded();
    // Only the country is set. The position keeps its default, from which the London places come
    // first.
    te::home_location here;
    here.country = c.country;
    // The maximum of 10 equals the number of places in the table, so it never cuts a list short
    // here.
    EXPECT_EQ(shown(cache.auto_complete(c.typed, 10, here)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Words, PlaceSearch, testing::ValuesIn(search_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocationCache, SearchOrdersByDistanceFromTheUserAndScoresDownFrom100)
{
    cache.ensure_loaded();
    // From here the Boston in Massachusetts is about 17 degrees away and the English one about 88,
    // so the order is the reverse of that seen from the default position. Scores fall by one per
    // line, so sorting by score keeps the order by distance.
    te::home_location chicago;
    chicago.latitude = 41.85;
    chicago.longitude = -87.65;
    const std::vector<te::text_parts> found = cache.auto_complete("boston", 10, chicago);
    ASSERT_EQ(shown(found), (lines{"4 Boston, Massachusetts, United States", "5 Boston, England, United Kingdom"}));
    EXPECT_EQ(found[0].score, 100);
    EXPECT_EQ(found[1].score, 99);
}

TEST_F(LocationCache, SearchStopsAtTheMaximumNumberOfLines)
{
    cache.ensure_loaded();
    // Two places match. The one kept is the nearest to the default position, not merely the first
    // one found, so the limit must apply after ordering by distance.
    EXPECT_EQ(shown(cache.auto_complete("cambridge", 1, {})), (lines{"8 Cambridge, England, United Kingdom"}));
    EXPECT_TRUE(cache.auto_complete("cambridge", 0, {}).empty());
}

TEST_F(LocationCache, SearchHighlightsTheTypedWords)
{
    cache.ensure_loaded();
    const std::vector<te::text_parts> found = cache.auto_complete("Paris fra", 10, {});
    ASSERT_EQ(found.size(), 1u);
    using part = te::text_part;
    // Matching ignores case but the parts keep the spelling of the place text, so "fra" marks
    // "Fra". Only its first occurrence is marked, the one in Île-de-France; the country France
    // stays plain. Put together, the parts give the whole visible text.
    EXPECT_EQ(found[0].parts, (std::vector<part>{{"Paris", part::matched},
                                                 {", Île-de-", part::plain},
                                                 {"Fra", part::matched},
                                                 {"nce, France", part::plain}}));
}

TEST_F(LocationCache, SearchNeverLoads)
{
    // An unloaded cache answers a search with an empty list and stays unloaded, as the count of 0
    // shows. The same search finds both places after an explicit load.
    EXPECT_TRUE(cache.auto_complete("paris", 10, {}).empty());
    EXPECT_EQ(cache.load_counts().places, 0);
    cache.ensure_loaded();
    EXPECT_EQ(cache.auto_complete("paris", 10, {}).size(), 2u);
}

TEST_F(LocationCache, LookupsFromSeveralThreadsEachReadTheirOwnLine)
{
    // Every lookup moves the shared read buffer: without the lock, answers
    // would mix lines of other threads' places.
    std::vector<std::thread> threads;
    // Each comparison adds 0 or 1, and the threads share the counter, so it has to be atomic.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // At the same step the threads ask for different ids, 1, 2, 3 and 4 at the start,
                // so a mixed-up line shows as a wrong id. Nothing is loaded beforehand, so the
                // first lookups also compete to load the tables. find_id has to come before
                // auto_complete in the loop, because a search on an unloaded cache finds nothing.
                const std::uint32_t id = static_cast<std::uint32_t>(1 + (t + i) % 10);
                wrong += cache.find_id(id).id != id;
                wrong += cache.find_closest(42.37, -71.1).id != 9;
                wrong += cache.auto_complete("boston us", 10, {}).size() != 1;
            }
        });
    }
    // The threads use the cache and the counter by reference, so all of them must end before the
    // result is read and the test returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// ---- Tables that do not parse, or are missing

TEST(LocationCacheTables, LinesThatDoNotParseAreSkippedAndCounted)
{
    // The filler alone is max_line characters long, so with the fields before it the line is sure
    // to exceed the limit.
    const std::string overlong = "99\t1\t1\t\tGB\t0\t" + std::string(te::location_cache::max_line, 'x') + "\n";
    // Nine of these lines are skipped: seven before the overlong one, that one itself, and the
    // last, which has no line end. The two that remain also show that a CR before the LF, a
    // leading plus sign and an exponent are accepted.
    const std::string places = "\n"                                        // empty line
                               "20\t10\t20\n"                              // no name field
                               "21\tnorth\t20\t\tGB\t0\tNowhere\n"         // latitude not a number
                               "22\t95\t20\t\tGB\t0\tNowhere\n"            // latitude out of range
                               "23\t10\t-180.5\t\tGB\t0\tNowhere\n"        // longitude out of range
                               "24\tnan\t20\t\tGB\t0\tNowhere\n"           // not a finite number
                               "25\t10\t20\t\tGB\t0\t  \n"                 // empty name
                               + overlong
                               + "1\t51.5\t-0.12\tENG\tGB\t0\tLondon\r\n"  // CR LF kept apart
                               "2\t+48.8\t2.35e0\t11\tFR\t0\tParis\n"
                               "26\t1\t1\t\tGB\t0\tCut short";             // no '\n'
    // Each of the other tables gets two bad lines: a country without a name and an empty line,
    // then a state of an unknown country and a state line with too few fields. The counts of good
    // rows stay at four.
    const table_files files(places, countries_table + std::string("X\n\n"),
                            states_table + std::string("ZZ\t01\tNowhere\nUS\n"));
    te::location_cache cache(files.path());
    cache.ensure_loaded();
    const te::place_load_counts counts = cache.load_counts();
    EXPECT_EQ(counts.places, 2);
    EXPECT_EQ(counts.countries, 4);
    EXPECT_EQ(counts.states, 4);
    // Places, countries and states add up in one counter: 9 + 2 + 2 = 13.
    EXPECT_EQ(counts.skipped_lines, 9 + 2 + 2);
    EXPECT_EQ(counts.missing_files, 0);

    // The lines after the bad ones are still found at their offsets.
    EXPECT_EQ(text_of(cache.find_id(1)), "London, England, United Kingdom");
    EXPECT_EQ(text_of(cache.find_closest(48, 2)), "Paris, Île-de-France, France");
    for (const std::uint32_t id : {20u, 21u, 22u, 25u, 26u, 99u})
        EXPECT_EQ(cache.find_id(id).id, 0u) << id;
}

TEST(LocationCacheTables, LaterCountryLineReplacesTheEarlierWithItsStates)
{
    // The place's GB must lead to the entry written later as gb, so the text shows "United
    // Kingdom" and not "Britain", and the state listed under GB must still be found.
    const table_files files("1\t51.5\t-0.12\tENG\tGB\t0\tLondon\n",
                            "GB\tBritain\ngb\tUnited Kingdom\n", "GB\tENG\tEngland\n");
    te::location_cache cache(files.path());
    // Country codes compare without regard to case.
    EXPECT_EQ(text_of(cache.find_id(1)), "London, England, United Kingdom");
}

TEST(LocationCacheTables, MissingTablesLeaveLookupsEmptyWithOneLogLinePerTable)
{
    const test_support::temp_folder empty;
    te::location_cache cache(te::folder_path::from_text(empty.path().c_str()));
    EXPECT_EQ(cache.find_closest(51.5, -0.12).id, 0u);
    EXPECT_EQ(cache.find_id(1).id, 0u);
    EXPECT_TRUE(cache.auto_complete("london", 10, {}).empty());
    // One for each of the three tables. The lookups above come back empty instead of failing, and
    // repeating them doesn't raise the count.
    EXPECT_EQ(cache.load_counts().missing_files, 3);

    const std::string log = te::log_stream().text();
    // The log also holds lines from other tests in the process, so the search uses the full path
    // inside this test's own folder.
    const std::string line = "cannot open " + (empty / "locations.txt");
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // The search resumes one character past the first hit. A second hit would mean that a later
    // lookup tried to open the table again and logged it again.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "logged more than once";
}

}  // namespace
