// The text form of queries: what it prints, and parse -> text -> parse
// giving an equal query, with the exceptions the language has.
#include "catalogue/search.h"

#include "platform/user_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The two texts often differ, because printing uses the key's own name and one fixed form for each
// value.
struct text_case {
    const char* typed;
    const char* text;  // the text form of the parsed query
};

// Printing makes explicit what parsing worked out: "3 4" becomes "Rating:3 or Rating:4", and
// "duration:90" becomes "~Duration:1:30", since 90 seconds is 1:30 and a plain number is taken as
// approximate. Coordinates get five decimals, so y:-0.12 prints as -0.12000. An unknown key such
// as "say" is dropped and only its value is printed.
const text_case text_cases[] = {
    {"#holiday", "#holiday"},
    {"-City:Paris", "-City:Paris"},
    {"(2014 or 2015) (May or June)", "(2014 or 2015) (May or June)"},
    {"with:rating", "with:Rating"},
    {"without:tag", "without:Tag"},
    {"-@video", "-@video"},
    {"@photos @media @playable @audio", "@photo @media @playable @audio"},
    {"@action", "@action"},
    {"@delete", "@delete"},
    {"modified:30", "modified:30"},
    {"created:7", "created:7"},
    {"modified:may", "modified:May"},
    {"modified:2014", "modified:2014"},
    {"May 2014", "May 2014"},
    {">=4", ">= Rating:4"},
    {"~ < rating:3", "~< Rating:3"},
    {"3 4", "Rating:3 or Rating:4"},
    {"3 and 4", "Rating:3 and Rating:4"},
    {"12:30", "Duration:12:30"},
    {"duration:1:02:05", "Duration:1:02:05"},
    {"duration:90", "~Duration:1:30"},
    {"44.1khz", "SampleRate:44.1kHz"},
    {"1.5mb", "Size:1.5mb"},
    {"1/250s", "Exposure:1/250s"},
    {"5s", "Exposure:5s"},
    {"f/2.8", "FNumber:f/2.8"},
    {"y:-0.12", "Longitude:-0.12000"},
    {"-x:-33.9 y:151.2", "-Latitude:-33.90000 Longitude:151.20000"},
    {"aperture:f/4", "FNumber:f/4.0"},
    {"640x480", "640x480"},
    {"ISO400", "ISO:ISO400"},
    {"title:'hello world'", "Title:\"hello world\""},
    {"say:\"it's\"", "\"it's\""},
    {"'a-b' ~c", "\"a-b\" ~c"},
    {"(#a or (#b #c)) #d", "(#a or (#b #c)) #d"},
    {"related:/photos/a.jpg #x", "related:/photos/a.jpg #x"},
    {"related:'/my photos/a b.jpg'", "related:\"/my photos/a b.jpg\""},
    {"", ""},
};

class SearchText : public testing::TestWithParam<text_case> {};

TEST_P(SearchText, PrintsAndParsesBack)
{
    const te::search_t parsed = te::search_t::parse(GetParam().typed);
    const std::string text = parsed.text();
    // A wrong text does not end the test, so the reading back below is still checked.
    EXPECT_EQ(text, GetParam().text);
    // Reads the printed form, not the typed one, so the comparison shows whether printing lost
    // anything from the query.
    const te::search_t again = te::search_t::parse(text);
    EXPECT_EQ(parsed.compare(again), 0) << "text form: " << text << "\nread back: " << again.text();
}

// The typed texts hold characters that test names may not contain, so the tests are numbered by
// position. A row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Queries, SearchText, testing::ValuesIn(text_cases),
                         [](const auto& info) { return "Query" + std::to_string(info.index); });

TEST(SearchTextRoundTrip, DatesParseBack)
{
    // The printed form of a date is not fixed here; only its reading back to the same query is.
    for (const char* typed : {"2014-05-07", "modified:2019-12-31"}) {
        SCOPED_TRACE(typed);
        const te::search_t parsed = te::search_t::parse(typed);
        ASSERT_EQ(parsed.terms.size(), 1u);
        const te::search_t again = te::search_t::parse(parsed.text());
        EXPECT_EQ(parsed.compare(again), 0) << parsed.text();
    }
}

TEST(SearchTextRoundTrip, KnownExceptions)
{
    // A text holding a separator is printed unquoted and split again; a key
    // whose name holds a blank does not read back.
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {
        {"'a,b'", "a,b"},
        {"film:35", "Focal Length 35mm Equivalent:35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const te::search_t parsed = te::search_t::parse(c.typed);
        EXPECT_EQ(parsed.text(), c.text);
        // Expects a difference on purpose: "a,b" reads back as two words, and of "Focal Length
        // 35mm Equivalent:35" only the last word before the colon becomes the key. If either
        // starts to read back, this fails and the row belongs among the normal cases.
        EXPECT_NE(parsed.compare(te::search_t::parse(parsed.text())), 0);
    }
}

TEST(SearchQuoting, QuotesOnlyWhatTheTokenizerWouldSplit)
{
    // A text with an apostrophe goes into double quotes and one with double quotes goes into
    // single quotes. A colon is left bare only between groups of digits, so 1:02:05 stays as it is
    // while 12:3a:b is quoted. The comma is not quoted, which is why 'a,b' is listed among the
    // known exceptions above.
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"a-b", "\"a-b\""},
        {"!x", "\"!x\""},
        {"~x", "\"~x\""},
        {"#x", "\"#x\""},
        {"a@b", "\"a@b\""},
        {"12:30", "12:30"},
        {"1:02:05", "1:02:05"},
        {"c:x", "\"c:x\""},
        {":x", "\":x\""},
        {"12:3a:b", "\"12:3a:b\""},
        {"ab:c", "\"ab:c\""},
        {"1a:b", "\"1a:b\""},
        {"a,b", "a,b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(te::quote_search_text(c.text), c.quoted);
    }
}

TEST(SearchTextFolders, SelectorsPrintAsFolders)
{
    // The folders must exist before parsing, or their paths would be read as text and no selector
    // would be printed.
    test_support::temp_folder folder;
    std::filesystem::create_directories(folder / "My Trip");
    std::filesystem::create_directories(folder / "plain");
    const std::string trip = folder / "My Trip";
    const std::string plain = folder / "plain";
    // A folder alone prints bare even with a blank in its name, but beside a term it is quoted.
    // The last row asks quote_search_text for the expected form, because the temporary path itself
    // may hold a character that needs quotes.
    const struct {
        std::string typed;
        std::string text;
    } cases[] = {
        {trip, trip},
        {trip + "/**", trip + "/**"},
        {plain + "/*.jpg", plain + "/*.jpg"},
        {"'" + trip + "' #x", "\"" + trip + "\" #x"},
        {plain + " #x", te::quote_search_text(plain) + " #x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const te::search_t parsed = te::search_t::parse(c.typed);
        EXPECT_EQ(parsed.text(), c.text);
        EXPECT_EQ(parsed.compare(te::search_t::parse(parsed.text())), 0);
    }
}

// The root, the home folder and the folders that printing makes of them read
// back to the same query, alone and beside a term.
TEST(SearchTextFolders, RootHomeAndParentsReadBack)
{
    const std::string home = platform::home_folder();
    // Without a home folder the "~" rows would have nothing to compare with.
    ASSERT_FALSE(home.empty());
    const struct {
        const char* typed;
        std::string folder;  // the selector's folder
    } cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/**", "/"},
        {"~", home},
        {"~/", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const te::search_t parsed = te::search_t::parse(c.typed);
        ASSERT_EQ(parsed.selectors.size(), 1u);
        EXPECT_TRUE(parsed.terms.empty());
        EXPECT_EQ(parsed.selectors.front().folder.str(), c.folder);
        EXPECT_EQ(parsed.compare(te::search_t::parse(parsed.text())), 0) << parsed.text();
        // Adds a term to a copy, because a folder beside a term is printed and read by other rules
        // than a folder alone. Both forms have to give the same query again.
        te::search_t tagged = parsed;
        tagged.terms = te::search_t::parse("#x").terms;
        EXPECT_EQ(tagged.compare(te::search_t::parse(tagged.text())), 0) << tagged.text();
    }
    // Going up from a folder at the root gives the root.
    const te::search_t up = te::search_t::parse("/tmp").parent();
    // Relies on /tmp being there, since a missing folder would be text and leave no selector to go
    // up from.
    ASSERT_EQ(up.selectors.size(), 1u);
    EXPECT_EQ(up.text(), "/");
    EXPECT_EQ(up.compare(te::search_t::parse(up.text())), 0);
}

// A folder name with a colon is quoted where the tokenizer would split it.
TEST(SearchTextFolders, ColonsInFolderNamesReadBack)
{
    test_support::temp_folder folder;
    // The three names look like a time, a key with a value, and the one-letter key x with a
    // number, so each would be read differently if printed without the quotes it needs.
    for (const char* name : {"12:30", "a:b", "x:1"})
        std::filesystem::create_directories(folder / name);
    for (const char* name : {"12:30", "a:b", "x:1"}) {
        SCOPED_TRACE(name);
        // Typed in quotes and followed by a term, so the path goes through the word rules and not
        // through the reading of a lone folder.
        const te::search_t parsed = te::search_t::parse("'" + (folder / name) + "' #x");
        ASSERT_EQ(parsed.selectors.size(), 1u);
        EXPECT_EQ(parsed.compare(te::search_t::parse(parsed.text())), 0) << parsed.text();
    }
}

TEST(SearchBuilders, YearAndMonthChain)
{
    te::search_t q;
    // The second call works on what the first returns, and the text shows both terms in q, in the
    // order they were added.
    q.add_year(2019).add_month(7);
    EXPECT_EQ(q.text(), "2019 July");
    EXPECT_EQ(q.compare(te::search_t::parse("2019 july")), 0);
    // Built by hand to reach a month number outside 1 to 12. Printing 13 gives the last month
    // instead of reading past the names.
    te::search_term odd;
    odd.kind = te::term_kind::month;
    odd.value = prop::key_val(prop::created);
    odd.number = 13;
    std::string out;
    odd.append_text(out);
    EXPECT_EQ(out, "December");
}

}  // namespace
