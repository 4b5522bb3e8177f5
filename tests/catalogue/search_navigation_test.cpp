// Query navigation: the broader query, typed text relative to the current
// query, the next and previous period, and the order of queries.
#include "catalogue/search.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how one query leads to another: to its broader parent, to the query meant by text typed
// against it, to the next or previous period, and to one limited to media. Results are compared as
// text where the written form matters and with compare, which gives 0 for equal queries, where it
// does not. parent leaves its query as it was, while next_period changes the query it is called
// on. The helper here builds folder queries from their parts without parsing.
te::search_t folder_query(const std::string& folder, const char* wildcard = "*.*", bool recursive = false)
{
    te::item_selector selector;
    selector.folder = te::folder_path(folder);
    selector.wildcard = str::string_pool::instance().intern(wildcard);
    selector.recursive = recursive;
    te::search_t q;
    q.selectors.push_back(selector);
    return q;
}

std::string parent_text(const te::search_t& q)
{
    return q.parent().text();
}

TEST(SearchParent, DateQueriesWiden)
{
    // Each step gives up one thing. With "2014 @video" the media term goes and the year stays; a
    // month goes before its year; a year goes last. A query with only a tag has nothing to widen
    // and stays as it is.
    const struct {
        const char* query;
        const char* parent;
    } cases[] = {
        {"", ""},
        {"2014 @video", "2014"},
        {"May 2014", "2014"},
        {"2014", ""},
        {"#beach 2014", "#beach"},
        {"#beach", "#beach"},
        {"May", ""},
        {"(May 2014)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(parent_text(te::search_t::parse(c.query)), c.parent);
    }
}

TEST(SearchParent, ADayWidensToItsMonth)
{
    const te::search_t day = te::search_t::parse("#beach 2014-05-07");
    const te::search_t month = day.parent();
    EXPECT_EQ(month.compare(te::search_t::parse("#beach 2014 May")), 0) << month.text();
}

TEST(SearchParent, FoldersGoUp)
{
    // A plain folder goes up one level, and the root leads to the empty query. A wildcard,
    // recursion or extra terms are dropped first, which leaves the same folder, except that the
    // recursive root goes straight to the empty query.
    EXPECT_EQ(parent_text(folder_query("/photos/2019")), "/photos");
    EXPECT_EQ(parent_text(folder_query("/photos")), "/");
    EXPECT_EQ(parent_text(folder_query("/")), "");
    EXPECT_EQ(parent_text(folder_query("/", "*.*", true)), "");
    EXPECT_EQ(parent_text(folder_query("/photos", "*.jpg")), "/photos");
    EXPECT_EQ(parent_text(folder_query("/photos", "*.*", true)), "/photos");
    te::search_t with_terms = folder_query("/photos");
    with_terms.terms = te::search_t::parse("#x 2014").terms;
    EXPECT_EQ(parent_text(with_terms), "/photos");
}

TEST(SearchParent, ARelatedItemLeadsToItsFolder)
{
    // The item's folder is the parent, and all the other terms are dropped with the item.
    const te::search_t q = te::search_t::parse("related:/photos/2019/a.jpg #x @video 2014");
    EXPECT_EQ(parent_text(q), "/photos/2019");
}

TEST(SearchRelative, TypedTextAgainstAFolder)
{
    test_support::temp_folder temp;
    std::filesystem::create_directories(temp / "photos");
    const std::string photos = temp / "photos";
    const te::search_t current = folder_query(photos);

    // "**" keeps the current folder and only turns recursion on.
    const te::search_t recursive = current.parse_relative("**");
    ASSERT_EQ(recursive.selectors.size(), 1u);
    EXPECT_TRUE(recursive.selectors[0].recursive);
    EXPECT_EQ(recursive.text(), photos + "/**");

    // Typed against the recursive query, a wildcard keeps both folder and recursion, and its
    // capitals are preserved.
    const te::search_t png = recursive.parse_relative("*.PNG");
    EXPECT_TRUE(png.selectors[0].recursive);
    EXPECT_STREQ(png.selectors[0].wildcard, "*.PNG");
    EXPECT_EQ(png.text(), photos + "/**/*.PNG");

    // ".." goes up from the folder, while a search term replaces the folder query altogether.
    EXPECT_EQ(current.parse_relative("..").text(), temp.path());
    EXPECT_EQ(current.parse_relative("#beach").text(), "#beach");
    EXPECT_EQ(te::search_t().parse_relative("**").text(), "**");  // no folder: a word
}

TEST(SearchPeriod, StepsYearsMonthsAndDays)
{
    // Months roll over into the next or previous year, and the result is written year first. Other
    // terms stay in place. Without a year, as in "May", or with a count of days there is no period
    // to step, so the query is unchanged.
    const struct {
        const char* query;
        bool forward;
        const char* stepped;
    } cases[] = {
        {"December 2014", true, "2015 January"},
        {"January 2015", false, "2014 December"},
        {"2014", true, "2015"},
        {"2014", false, "2013"},
        {"#x May 2014", true, "#x 2014 June"},
        {"#x", true, "#x"},
        {"May", true, "May"},
        {"created:7", true, "created:7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        te::search_t q = te::search_t::parse(c.query);
        EXPECT_EQ(q.next_period(c.forward).text(), c.stepped);
    }
}

TEST(SearchPeriod, ADayMovesByOneDay)
{
    te::search_t q = te::search_t::parse("2014-05-07");
    q.next_period(true);
    EXPECT_EQ(q.compare(te::search_t::parse("2014-05-08")), 0);
    // Goes from the 8th to the 6th. The chain moves q twice only because next_period returns the
    // query itself; a returned copy would leave q at the 7th.
    q.next_period(false).next_period(false);
    EXPECT_EQ(q.compare(te::search_t::parse("2014-05-06")), 0);
}

TEST(SearchDates, HasAndRemoveDateTerms)
{
    EXPECT_TRUE(te::search_t::parse("2014").has_date());
    EXPECT_TRUE(te::search_t::parse("created:7").has_date());
    EXPECT_TRUE(te::search_t::parse("modified:2019-01-02").has_date());
    EXPECT_FALSE(te::search_t::parse("#x 3").has_date());
    // Date terms stand between the tags here, so this also checks that the remaining terms keep
    // their order.
    te::search_t q = te::search_t::parse("#a 2014 #b May #c");
    q.remove_date_terms();
    EXPECT_EQ(q.text(), "#a #b #c");
}

int sign(int v)
{
    // Reduces a result to -1, 0 or 1, since only the sign of compare matters, not its size.
    return (v > 0) - (v < 0);
}

TEST(SearchOrder, IsATotalOrder)
{
    // No two entries are equal, not even the folders that differ only in case, so each pair must
    // compare as different and swap sign when the sides are swapped.
    const te::search_t queries[] = {
        te::search_t(),
        te::search_t::parse("#a"),
        te::search_t::parse("#b"),
        te::search_t::parse("-#a"),
        te::search_t::parse("#a #b"),
        te::search_t::parse("2014"),
        te::search_t::parse("@video"),
        folder_query("/photos"),
        folder_query("/Photos"),
        folder_query("/photos", "*.*", true),
        folder_query("/photos", "*.jpg"),
        te::search_t::parse("related:/photos/a.jpg"),
    };
    for (const auto& a : queries) {
        EXPECT_EQ(a.compare(a), 0) << a.text();
        for (const auto& b : queries) {
            if (&a == &b)
                continue;
            EXPECT_NE(a.compare(b), 0) << a.text() << " vs " << b.text();
            EXPECT_EQ(sign(a.compare(b)), -sign(b.compare(a))) << a.text() << " vs " << b.text();
        }
    }
}

TEST(SearchOrder, SelectorRules)
{
    // A recursive selector sorts after the same folder without recursion;
    // folders differing in case are two folders.
    EXPECT_LT(folder_query("/photos").compare(folder_query("/photos", "*.*", true)), 0);
    EXPECT_NE(folder_query("/photos").compare(folder_query("/Photos")), 0);
    EXPECT_EQ(folder_query("/photos").compare(folder_query("/photos")), 0);
    // Digits in a wildcard compare as numbers, so 9 comes before 10; character by character, "1"
    // would sort before "9".
    EXPECT_LT(folder_query("/p", "img9.jpg").compare(folder_query("/p", "img10.jpg")), 0);
    // A leading "The " does not count in the order.
    EXPECT_EQ(folder_query("/p", "The x*").compare(folder_query("/p", "x*")), 0);
}

}  // namespace

namespace {

TEST(SearchMediaFilter, ReplacesTheFirstMediaTermOrAppendsOne)
{
    // Only the first media term is replaced. It loses its negation but keeps its place, its group
    // and its join, and a later one such as "@audio" stays. Without a media term, "@media" goes at
    // the end.
    const struct {
        const char* query;
        const char* filtered;
    } cases[] = {
        {"", "@media"},
        {"#beach 2014", "#beach 2014 @media"},
        {"-@video #beach", "@media #beach"},
        {"@photo or @audio", "@media or @audio"},
        {"(@video or #sea) 2019", "(@media or #sea) 2019"},
    };
    for (const auto& c : cases) {
        te::search_t q = te::search_t::parse(c.query);
        EXPECT_EQ(q.set_media_filter().text(), c.filtered) << c.query;
        EXPECT_EQ(te::search_t::parse(q.text()).compare(q), 0) << c.query << ": reads back";
    }
}

}  // namespace
