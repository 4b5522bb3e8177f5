// Parsing typed queries: every term form, the joins of repeated keys,
// folders and the related item, and hostile texts.
#include "catalogue/search.h"

#include "foundation/date.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// A compact text of a term: [-][~][or |and ][<>=][(n][)n] kind key value.
std::string describe(const te::search_term& t)
{
    // Indexed by int(t.kind) below, so the order here must follow the values of te::term_kind; a
    // new enumerator put in the middle would shift the names after it.
    static const char* const kinds[] = {"?", "text", "value", "presence", "flag",
                                        "media", "year", "month", "days"};
    std::ostringstream out;
    if (!t.positive)
        out << '-';
    if (t.approximate)
        out << '~';
    if (t.join == te::join_or)
        out << "or ";
    if (t.join == te::join_and)
        out << "and ";
    // Each flag is printed on its own in this fixed order, so ">=4" shows as ">=" and a term
    // without a comparison shows nothing.
    out << (t.less ? "<" : "") << (t.greater ? ">" : "") << (t.equal ? "=" : "");
    // A count of zero prints nothing. Both counts come before the kind, so "(rating:4 rating:5)"
    // reads "(1value Rating 4" and ")1value Rating 5", with the closing mark ahead of its term.
    if (t.open)
        out << '(' << t.open;
    if (t.close)
        out << ')' << t.close;
    out << kinds[int(t.kind)];
    // A kind without a case here prints its name alone. The cases that print a key read through
    // t.value.key without a check, so those terms must carry one; even "without:nothing" has a
    // key, whose name is "Null".
    switch (t.kind) {
    case te::term_kind::text: out << ' ' << t.text; break;
    case te::term_kind::flag: out << ' ' << t.flag; break;
    case te::term_kind::media: out << ' ' << int(t.media); break;
    case te::term_kind::presence: out << ' ' << t.value.key->name; break;
    case te::term_kind::year:
    case te::term_kind::month:
    // These kinds keep their operand in t.number, not in t.value: "created:7" gives "days Created
    // 7".
    case te::term_kind::within_days: out << ' ' << t.value.key->name << ' ' << t.number; break;
    case te::term_kind::property:
        out << ' ' << t.value.key->name << ' ';
        // The type of the key decides which member holds the value, so reading another one would
        // print something unrelated to the query.
        switch (t.value.key->type) {
        case prop::value_type::text: out << t.value.value.text; break;
        case prop::value_type::real:
        // The stream keeps its default six significant digits, so 1.5mb, which is 1.5 * 1048576 =
        // 1572864, shows as 1.57286e+06. Expected texts must be written with that rounding.
        case prop::value_type::size: out << t.value.value.f; break;
        case prop::value_type::pair: out << t.value.pair_first() << 'x' << t.value.pair_second(); break;
        // The remaining types are read as whole numbers, among them ratings, durations in seconds
        // (12:30 is 750) and dates in seconds since 2000.
        default: out << t.value.value.i; break;
        }
        break;
    }
    return out.str();
}

std::vector<std::string> terms_of(std::string_view text)
{
    std::vector<std::string> out;
    // The loop binds to the terms member of the temporary query, which keeps the whole query alive
    // until the loop ends. Going through a function that returns a reference to the terms would
    // not give that guarantee.
    for (const auto& t : te::search_t::parse(text).terms)
        out.push_back(describe(t));
    return out;
}

std::int32_t seconds_of(int year, int month, int day)
{
    // The result of from_civil is used without a check, so callers must pass a date that exists in
    // the calendar.
    return te::date_t::from_civil(te::civil_time{year, month, day})->to_seconds_since_2000();
}

using strings = std::vector<std::string>;

// In the parameterized suite the name becomes part of the test name, so it must be unique and hold
// only letters and digits. In the dates test below it only labels a failure.
struct parse_case {
    const char* name;
    const char* text;
    // The expected terms in the form describe() prints, in query order. An empty list means that
    // the text yields no term at all.
    strings terms;
};

// Some values worked out: 1:02:05 is 3600 + 2 * 60 + 5 = 3725 seconds, 1/250s is 0.004, and
// size:1e300gb ends at the largest float, 3.40282e+38. The join rows belong together: a repeated
// Rating gets "or", while repeated tags, an explicit "and" and parentheses get none. Out-of-range
// input falls back to text, as 1800 and 2100 do for years and 0 does for ratings.
const parse_case parse_cases[] = {
    {"Year", "2014", {"year Created 2014"}},
    {"YearsOutOfRangeAreText", "1800 2100", {"text 1800", "text 2100"}},
    {"RatingNumber", "3", {"value Rating 3"}},
    {"DecimalIsText", "3.5", {"text 3.5"}},
    {"ZeroIsText", "0", {"text 0"}},
    {"ClockIsDuration", "12:30", {"value Duration 750"}},
    {"LongClockIsDuration", "1:02:05", {"value Duration 3725"}},
    {"MonthName", "may", {"month Created 5"}},
    {"MonthAfterCreated", "created:May", {"month Created 5"}},
    {"MonthAfterModifiedDropsOperators", "-(modified:May)", {"month Modified 5"}},
    {"WithinDays", "created:7", {"days Created 7"}},
    {"YearAfterCreated", "created:2014", {"year Created 2014"}},
    {"ModifiedDays", "modified:30", {"days Modified 30"}},
    {"UnreadableDateGivesNothing", "created:someday", {}},
    {"KiloHertz", "44.1khz", {"value SampleRate 44100"}},
    {"Hertz", "22050Hz", {"value SampleRate 22050"}},
    {"Megabytes", "1.5mb", {"value Size 1.57286e+06"}},
    {"Gigabytes", "size:2GB", {"value Size 2.14748e+09"}},
    {"ExposureFraction", "1/250s", {"value Exposure 0.004"}},
    {"ExposureSeconds", "5s", {"value Exposure 5"}},
    {"FNumber", "f/2.8", {"value FNumber 2.8"}},
    {"ApertureKeyIsFNumber", "aperture:f/2.8 aperture:4", {"value FNumber 2.8", "or value FNumber 4"}},
    {"Dimensions", "640x480", {"value Dimensions 640x480"}},
    {"DimensionsKeyGivesNothing", "dimensions:640x480", {}},
    {"Iso", "ISO400 iso:ISO400 iso:400",
     {"value ISO 400", "or value ISO 400", "or value ISO 400"}},
    {"DurationMinutes", "duration:5minutes", {"~value Duration 300"}},
    {"DurationPlainNumber", "duration:90", {"~value Duration 90"}},
    {"DurationClock", "duration:1:30", {"value Duration 90"}},
    {"DurationLongClock", "duration:1:30:00", {"value Duration 5400"}},
    {"EmptyValueIsPresence", "rating:x", {"presence Rating"}},
    {"UnknownKeyIsDropped", "foo:bar", {"text bar"}},
    {"UnknownKeyValueStillRead", "rate:4", {"value Rating 4"}},
    {"Tag", "#holiday", {"value Tag holiday"}},
    {"NegatedText", "-City:Paris", {"-value City Paris"}},
    {"QuotedText", "title:'hello world'", {"value Title hello world"}},
    {"With", "with:rating", {"presence Rating"}},
    {"Without", "without:tags", {"-presence Tag"}},
    {"WithoutUnknown", "without:nothing", {"-presence Null"}},
    {"WithoutDropsOperators", "or (~without:rating)", {"-presence Rating"}},
    {"Action", "@action", {"flag 1"}},
    {"ActionDropsNegation", "-@action", {"flag 1"}},
    {"Delete", "@DELETE", {"flag 2"}},
    {"UnknownAtWord", "@nothing", {}},
    {"Media", "@photos @video -@audio @media @playable",
     {"media 1", "media 2", "-media 3", "media 101", "media 102"}},
    {"Comma", "a,b", {"text a", "text b"}},
    {"RepeatedSingleKeyJoinsOr", "rating:4 rating:5", {"value Rating 4", "or value Rating 5"}},
    {"RepeatedTagsStayAnd", "#a #b", {"value Tag a", "value Tag b"}},
    {"ParenthesesKeepJoins", "(rating:4 rating:5)", {"(1value Rating 4", ")1value Rating 5"}},
    {"AndKeepsAnd", "3 and 4", {"value Rating 3", "and value Rating 4"}},
    {"Comparison", ">=4", {">=value Rating 4"}},
    {"IntegerKey", "year:2014", {"value Year 2014"}},
    {"RealKey", "latitude:51.5", {"value Latitude 51.5"}},
    {"OneLetterKeyIsAKey", "x:51.5", {"value Latitude 51.5"}},
    {"OneLetterKeyLongitude", "y:0.25", {"value Longitude 0.25"}},
    {"NegativeLongitude", "y:-0.12", {"value Longitude -0.12"}},
    {"NegativeLatitude", "x:-33.9", {"value Latitude -33.9"}},
    {"NegatedNegativeLongitude", "-y:-.5", {"-value Longitude -0.5"}},
    {"KeyThenMinusWordNegates", "-rating:3 -word", {"-value Rating 3", "-text word"}},
    {"MinusAfterKeyBeforeWordNegates", "city:-paris", {"-value City paris"}},
    {"HugeNumberIsText", "99999999999999999999", {"text 99999999999999999999"}},
    {"HugeSizeSaturates", "size:1e300gb", {"value Size 3.40282e+38"}},
};

class SearchParse : public testing::TestWithParam<parse_case> {};

TEST_P(SearchParse, MakesTheTerms)
{
    // Whole lists are compared, so a missing, extra or reordered term fails as well as a wrong
    // one.
    EXPECT_EQ(terms_of(GetParam().text), GetParam().terms);
}

// The lambda turns each row's name into the test's suffix, so that one row can be run or found by
// name instead of by its position.
INSTANTIATE_TEST_SUITE_P(Texts, SearchParse, testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchParseDates, TypedDatesAreCreatedDays)
{
    const te::search_t q = te::search_t::parse("2014-05-07 created:2014-05-07 modified:2019-07-14");
    // Stops the test on a wrong count, because the lines below index into the terms.
    ASSERT_EQ(q.terms.size(), 3u);
    // The first term is compared in full, which also shows that a date without a key goes to
    // Created. The later ones are checked by field, so their joins are left open here.
    EXPECT_EQ(describe(q.terms[0]), "value Created " + std::to_string(seconds_of(2014, 5, 7)));
    EXPECT_EQ(q.terms[1].value.value.i, seconds_of(2014, 5, 7));
    EXPECT_EQ(q.terms[2].value.key, prop::modified);
    EXPECT_EQ(q.terms[2].value.value.i, seconds_of(2019, 7, 14));
}

// Dates typed as the program shows them, with blanks between their words,
// read as the day (or the month of a year), not as words and a year.
TEST(SearchParseDates, DatesWithBlanksAreOneDayOrAMonthOfAYear)
{
    // Built with seconds_of() because the term holds a count of seconds, which would be unreadable
    // as a literal.
    const std::string july_14 = "value Created " + std::to_string(seconds_of(2019, 7, 14));
    const std::string july_15 = "value Created " + std::to_string(seconds_of(2019, 7, 15));
    // A day, a month and a year in a row fold into one term, while a month and a year give two.
    // The short month name counts only as part of such a date: "Jul 2019" gives month 7 and year
    // 2019, but "Jul" alone is text. When the run breaks off, as in "14 Jul bridge", each word is
    // read on its own.
    const parse_case cases[] = {
        {"DayShortMonthYear", "14 Jul 2019", {july_14}},
        {"DayMonthYear", "15 July 2019", {july_15}},
        {"AsTheLongDateReads", "Sunday, 14 Jul 2019", {july_14}},
        {"ShortMonthYear", "Jul 2019", {"month Created 7", "year Created 2019"}},
        {"AnyCase", "jul 2019", {"month Created 7", "year Created 2019"}},
        {"MonthYearStaysAsItWas", "July 2019", {"month Created 7", "year Created 2019"}},
        {"AmongOtherWords", "london 14 Jul 2019 #beach", {"text london", july_14, "value Tag beach"}},
        {"OperatorsOfTheFirstWordApply", "-14 Jul 2019", {"-" + july_14}},
        {"NotADate", "14 Jul bridge", {"text 14", "text Jul", "text bridge"}},
        {"NumbersAloneStayNumbers", "3 4 2019", {"value Rating 3", "or value Rating 4", "year Created 2019"}},
        {"AKeyedWordIsNoDatePart", "14 city:Jul 2019", {"text 14", "value City Jul", "year Created 2019"}},
        {"AShortMonthAloneIsText", "Jul", {"text Jul"}},
    };
    // All rows share one test, so the name is what tells which of them failed.
    for (const parse_case& c : cases)
        EXPECT_EQ(terms_of(c.text), c.terms) << c.name;
}

TEST(SearchParseRelated, RelatedItemIsNoTerm)
{
    const te::search_t q = te::search_t::parse("related:/photos/2019/a.jpg #x");
    // The path is split at its last slash into the folder and the item's name. It ends up in these
    // two fields and adds nothing to the terms, where only the tag remains.
    EXPECT_EQ(q.related_folder, te::folder_path("/photos/2019"));
    EXPECT_STREQ(q.related_name.c_str(), "a.jpg");
    EXPECT_TRUE(q.has_related());
    ASSERT_EQ(q.terms.size(), 1u);
    EXPECT_TRUE(te::search_t::parse("").terms.empty());
    EXPECT_FALSE(te::search_t::parse("").has_related());
}

// Makes real folders on disk, because whether a text becomes a folder selector or plain words
// depends on the folder being there.
class SearchParseFolders : public testing::Test {
protected:
    SearchParseFolders()
    {
        // The name holds a blank and a number that would read as a year, so a parser that split it
        // would produce terms instead of one selector.
        std::filesystem::create_directories(folder.path() + "/Trip 2019");
        std::filesystem::create_directories(folder.path() + "/photos");
    }

    std::string path(const char* name) const { return folder / name; }

    // GoogleTest builds a new fixture object for each test, so each test gets folders of its own.
    // The member is ready before the constructor's body uses it.
    test_support::temp_folder folder;
};

TEST_F(SearchParseFolders, AnExistingFolderIsOneSelector)
{
    const struct {
        std::string text;
        std::string folder;
        const char* wildcard;
        bool recursive;
    } cases[] = {
        {path("photos"), path("photos"), "*.*", false},
        {path("photos") + "/", path("photos"), "*.*", false},
        {path("photos") + "/**", path("photos"), "*.*", true},
        {path("photos") + "/*.jpg", path("photos"), "*.jpg", false},
        {path("photos") + "/**/*.jpg", path("photos"), "*.jpg", true},
        {"  " + path("Trip 2019") + " ", path("Trip 2019"), "*.*", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const te::search_t q = te::search_t::parse(c.text);
        // A failure here leaves the whole test, so the rows after it do not run; the trace above
        // names the row.
        ASSERT_EQ(q.selectors.size(), 1u);
        EXPECT_TRUE(q.terms.empty());
        EXPECT_EQ(q.selectors[0].folder.str(), c.folder);
        // Compares the characters; EXPECT_EQ on C strings would compare addresses.
        EXPECT_STREQ(q.selectors[0].wildcard, c.wildcard);
        EXPECT_EQ(q.selectors[0].recursive, c.recursive);
    }
}

TEST_F(SearchParseFolders, AFolderFollowedByWordsIsASearch)
{
    // Once words follow the folder, the text is read word by word: the folder still becomes a
    // selector and the rest become terms.
    const te::search_t tagged = te::search_t::parse(path("photos") + " #beach");
    ASSERT_EQ(tagged.selectors.size(), 1u);
    EXPECT_EQ(tagged.selectors[0].folder.str(), path("photos"));
    EXPECT_EQ(terms_of(path("photos") + " #beach"), strings{"value Tag beach"});

    const te::search_t words = te::search_t::parse(path("photos") + " beach");
    ASSERT_EQ(words.selectors.size(), 1u);
    EXPECT_EQ(terms_of(path("photos") + " beach"), strings{"text beach"});

    // With other words after it, a folder name that holds a blank is typed in quotes to stay one
    // word.
    const te::search_t quoted = te::search_t::parse("'" + path("Trip 2019") + "' @video");
    ASSERT_EQ(quoted.selectors.size(), 1u);
    EXPECT_EQ(quoted.selectors[0].folder.str(), path("Trip 2019"));
}

TEST_F(SearchParseFolders, MissingFoldersAreText)
{
    EXPECT_TRUE(te::search_t::parse(path("missing")).selectors.empty());
    // The whole path comes back as one text term, which needs a temporary path without blanks,
    // commas or other characters that split words.
    EXPECT_EQ(terms_of(path("missing")), strings{"text " + path("missing")});
}

TEST_F(SearchParseFolders, HomeRelativeFolders)
{
    const char* old_home = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. After that, old_home
    // serves only to tell whether the variable was set.
    const std::string saved = old_home ? old_home : "";
    setenv("HOME", folder.path().c_str(), 1);
    // Parsed while HOME points at the temporary folder. The checks wait until HOME is restored, so
    // a failing ASSERT cannot leave the changed value to later tests.
    const te::search_t q = te::search_t::parse("~/photos");
    // An unset HOME is removed again rather than set to an empty string, which programs can tell
    // apart.
    if (old_home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    ASSERT_EQ(q.selectors.size(), 1u);
    EXPECT_EQ(q.selectors[0].folder.str(), path("photos"));
}

TEST(SearchParseHostile, NeverFailsOnOddTexts)
{
    std::string every_byte;
    // The counter is an int because a char cannot reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        every_byte += char(b);
    // The rows press on different limits: deep nesting in both directions, quotes that never
    // close, values over a million bytes, numbers too long for any integer type, and fractions
    // with a zero divisor. The last row passes its length, 6, because a plain C string would end
    // at the first NUL.
    const std::string texts[] = {
        every_byte,
        std::string(200000, '('),
        std::string(200000, ')') + "a",
        "\"unbalanced 'quotes",
        "tag:" + std::string(1100000, 'x'),
        "title:" + std::string(1100000, 'y'),
        std::string(5000, '9') + "khz " + std::string(5000, '9') + "x" + std::string(5000, '9'),
        "f/ ISO 1/0s 0/0s -1:-5 2147483647:59 duration:99999999999days",
        "created:99999999999 created:-5",
        std::string("a\0b #\0", 6),
    };
    for (const std::string& text : texts) {
        // Only the first 32 bytes go into the trace, since some texts are over a million bytes
        // long.
        SCOPED_TRACE(text.substr(0, 32));
        // No particular terms are expected. The parser has to return, and a second parse of the
        // same text has to give an equal query that prints the same.
        const te::search_t q = te::search_t::parse(text);
        EXPECT_EQ(te::search_t::parse(text).compare(q), 0) << "the same text gives the same query";
        EXPECT_EQ(te::search_t::parse(text).text(), q.text());
    }
}

}  // namespace
