// Matching queries against items: a table of queries x items, groups and
// their depth limit, flags, "within N days", and the related-item tests.
#include "catalogue/search_matcher.h"

#include "catalogue/match_memo.h"
#include "foundation/date.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

// Checks the search matcher from parsed query text to match result. Table queries run against a
// small fixed library, and random queries are compared with a plain evaluator that tests every
// term by itself. The memo of remembered answers is also tested alone, on bare addresses. The
// related-item tests fill in the properties and signature that the matcher holds for the related
// item, then match other items against them. Dates come from the helper here, at noon unless an
// hour is given; it dereferences the conversion result, so it must be given a real calendar date.
te::date_t day(int year, int month, int d, int hour = 12)
{
    return *te::date_t::from_civil(te::civil_time{year, month, d, hour, 0, 0, 0});
}

// The extension in the name decides the file kind, so a test item needs no kind of its own. The
// flag is passed to the matcher by address.
struct item {
    std::string name;
    prop::set properties;
    std::int32_t flag = te::flag_none;
};

// A small library: a tagged photo, a video, a song, a playlist, an unrated
// scan with a raw rating entry of 0, and a photo flagged for delete.
std::vector<item> library()
{
    std::vector<item> items(6);
    items[0].name = "beach.jpg";
    items[0].properties.set_int(prop::rating, 4);
    items[0].properties.set_string(prop::tag, "holiday");
    // A second tag is added to the first and does not replace it, which is why "#holiday #sea"
    // finds this item.
    items[0].properties.set_string(prop::tag, "sea");
    items[0].properties.set_string(prop::city, "Paris");
    items[0].properties.set_date(prop::created, day(2014, 5, 7, 10));
    items[0].properties.set_real(prop::f_number, 2.8f);
    items[0].properties.set_pair(prop::dimensions, 640, 480);
    items[1].name = "clip.mp4";
    items[1].properties.set_int(prop::rating, 2);
    items[1].properties.set_string(prop::tag, "holiday");
    // 750 seconds are 12 * 60 + 30, so the query "12:30" finds this item as well as
    // "~duration:750".
    items[1].properties.set_int(prop::duration, 750);
    items[1].properties.set_date(prop::created, day(2015, 6, 1));
    items[2].name = "song.mp3";
    items[2].properties.set_string(prop::title, "Hello World");
    items[2].properties.set_string(prop::artist, "Caf\xc3\xa9 Tacvba");
    items[2].properties.set_int(prop::sample_rate, 44100);
    items[3].name = "list.m3u";
    items[4].name = "scan.png";
    items[4].properties.set_int(prop::rating, 0);  // an empty entry reads as unrated
    items[4].properties.set_date(prop::modified, day(2014, 12, 24));
    items[5].name = "old.jpg";
    items[5].properties.set_int(prop::rating, 5);
    items[5].properties.set_string(prop::tag, "Sea");
    // The capital in the tag checks that tags compare without case, since "#SEA" must find both
    // this item and the beach photo.
    items[5].flag = te::flag_delete;
    return items;
}

struct match_case {
    const char* query;
    std::set<std::string> matches;
};

// Different tags side by side must both hold, but ratings side by side are alternatives: "3 4"
// finds a rating of 4, while "3 and 4" finds nothing. A negated term also matches items that lack
// the property. A bare date looks at the created date, so "2014" misses the scan, which was only
// modified then. Stray parentheses do no harm: the unclosed group in "#sea (4" has no effect, and
// surplus closings are dropped. A leading "or" joins the first term to a true start, so "or #sea
// #holiday" asks for the holiday tag alone.
const match_case match_cases[] = {
    {"", {"beach.jpg", "clip.mp4", "song.mp3", "list.m3u", "scan.png", "old.jpg"}},
    {"#holiday", {"beach.jpg", "clip.mp4"}},
    {"#SEA", {"beach.jpg", "old.jpg"}},
    {"-#holiday", {"song.mp3", "list.m3u", "scan.png", "old.jpg"}},
    {"#holiday #sea", {"beach.jpg"}},
    {"#holiday or #sea", {"beach.jpg", "clip.mp4", "old.jpg"}},
    {"without:rating", {"song.mp3", "list.m3u", "scan.png"}},
    {"with:Rating", {"beach.jpg", "clip.mp4", "old.jpg"}},
    {"rating:x", {"beach.jpg", "clip.mp4", "old.jpg"}},
    {"4", {"beach.jpg"}},
    {"3 4", {"beach.jpg"}},
    {"3 and 4", {}},
    {">3", {"beach.jpg", "old.jpg"}},
    {">= 4", {"beach.jpg", "old.jpg"}},
    {"> 4", {"old.jpg"}},
    {"<3", {"clip.mp4"}},
    {"rate:4", {"beach.jpg"}},
    {"rating:4 rating:5", {"beach.jpg", "old.jpg"}},
    {"paris", {"beach.jpg"}},
    {"cafe", {"song.mp3"}},
    {"WORLD", {"song.mp3"}},
    {"city:paris", {"beach.jpg"}},
    {"-city:paris", {"clip.mp4", "song.mp3", "list.m3u", "scan.png", "old.jpg"}},
    {"@photo", {"beach.jpg", "scan.png", "old.jpg"}},
    {"@video", {"clip.mp4"}},
    {"-@video", {"beach.jpg", "song.mp3", "list.m3u", "scan.png", "old.jpg"}},
    {"@media", {"beach.jpg", "clip.mp4", "song.mp3", "scan.png", "old.jpg"}},
    {"@playable", {"clip.mp4", "song.mp3"}},
    {"@delete", {"old.jpg"}},
    {"@action", {}},
    {"2014", {"beach.jpg"}},
    {"May", {"beach.jpg"}},
    {"May 2014", {"beach.jpg"}},
    {"June 2014", {}},
    {"modified:2014", {"scan.png"}},
    {"modified:December", {"scan.png"}},
    {"2014-05-07", {"beach.jpg"}},
    {"12:30", {"clip.mp4"}},
    {"~duration:750", {"clip.mp4"}},
    {"44.1khz", {"song.mp3"}},
    {"f/2.8", {"beach.jpg"}},
    {"640x480", {"beach.jpg"}},
    {"(-#holiday or #sea)", {"beach.jpg", "song.mp3", "list.m3u", "scan.png", "old.jpg"}},
    {"#holiday (@video or 5)", {"clip.mp4"}},
    {"(#holiday 4) or (#sea 5)", {"beach.jpg", "old.jpg"}},
    {"#sea (4", {"beach.jpg", "old.jpg"}},
    {"or #sea #holiday", {"beach.jpg", "clip.mp4"}},
    {"#holiday)) or 5", {"beach.jpg", "clip.mp4", "old.jpg"}},
};

class SearchMatcherTable : public testing::TestWithParam<match_case> {};

TEST_P(SearchMatcherTable, MatchesTheExpectedItems)
{
    const te::search_t query = te::search_t::parse(GetParam().query);
    const te::search_matcher matcher(query);
    std::set<std::string> matched;
    for (const item& i : library()) {
        const int result = matcher.match(te::file_path(te::folder_path("/photos"), i.name), i.properties,
                                         te::image_signature{}, &i.flag);
        // None of these queries names a related item, so a match can only be the plain kind.
        if (result != te::match_none) {
            EXPECT_EQ(result, te::match_plain);
            matched.insert(i.name);
        }
    }
    EXPECT_EQ(matched, GetParam().matches) << "query: " << GetParam().query;
}

// Test names may hold only letters, digits and underscores, so the cases are named by index and
// the failure message shows the query.
INSTANTIATE_TEST_SUITE_P(Queries, SearchMatcherTable, testing::ValuesIn(match_cases),
                         [](const auto& info) { return "Query" + std::to_string(info.index); });

// Calls match_terms without a search_matcher, so a test can choose the file kind and the current
// day itself.
bool matches(const char* query, const prop::set& properties, te::file_kind kind = te::file_kind::photo,
             std::uint64_t today = 0)
{
    const te::search_t q = te::search_t::parse(query);
    return te::match_terms(properties, q.terms, kind, te::flag_none, today);
}

TEST(SearchMatcher, FoldersAreOfTheirOwnKind)
{
    prop::set folder;
    folder.set_string(prop::file_name, "Holiday 2014");
    EXPECT_TRUE(matches("holiday", folder, te::file_kind::folder));
    EXPECT_FALSE(matches("@media", folder, te::file_kind::folder));
    // A folder is not a photo, so the negated kind term holds for it.
    EXPECT_TRUE(matches("-@photo", folder, te::file_kind::folder));
}

TEST(SearchMatcher, GroupsDeeperThanTheStackAreIgnored)
{
    prop::set tagged;
    tagged.set_string(prop::tag, "a");
    // 33 openings: the 32nd and 33rd are ignored, so their closings close
    // outer groups; nothing reads outside the 32 entries.
    const std::string deep = std::string(33, '(') + "#a" + std::string(33, ')') + " #b";
    // The item has tag a but not b. The deep group comes out true at the outermost level, so "#b"
    // alone decides: joined by "and" it makes the result false, joined by "or" it changes nothing.
    EXPECT_FALSE(matches(deep.c_str(), tagged));
    const std::string deep_or = std::string(33, '(') + "#a" + std::string(33, ')') + " or #b";
    EXPECT_TRUE(matches(deep_or.c_str(), tagged));
    // Here "#b" sits inside the group, so the innermost level turns false and each closing carries
    // that outwards.
    const std::string huge = std::string(100000, '(') + "#a #b " + std::string(100000, ')');
    EXPECT_FALSE(matches(huge.c_str(), tagged));
}

TEST(SearchMatcher, WithinDaysCountsUtcDayNumbers)
{
    // With today at 10 March, six days back is 4 March and counts as within 7 days, while seven
    // days back is 3 March and does not. The late hour must not matter, as only day numbers are
    // subtracted. An item without a modified date is not within any number of days.
    const te::date_t now = day(2020, 3, 10, 23);
    const std::uint64_t today = now.day_number();
    prop::set six_days;
    six_days.set_date(prop::created, te::date_t(now.value() - 6 * te::date_t::ticks_per_day));
    prop::set seven_days;
    seven_days.set_date(prop::created, te::date_t(now.value() - 7 * te::date_t::ticks_per_day));
    EXPECT_TRUE(matches("created:7", six_days, te::file_kind::photo, today));
    EXPECT_FALSE(matches("created:7", seven_days, te::file_kind::photo, today));
    EXPECT_TRUE(matches("-created:7", seven_days, te::file_kind::photo, today));
    EXPECT_FALSE(matches("modified:7", six_days, te::file_kind::photo, today));
}

// The and/or evaluation of the definition, term by term with no term
// skipped: each term tested alone (a one-term list), then combined left to
// right through the 32-entry stack.
bool evaluate_every_term(const std::vector<te::search_term>& terms, const prop::set& properties,
                         te::file_kind kind, std::int32_t flag, std::uint64_t today)
{
    const auto holds = [&](const te::search_term& t) {
        return te::match_terms(properties, std::span(&t, 1), kind, flag, today);
    };
    // A lone term is its own answer. Folding it into level 0, which starts true, would make "or
    // #x" true for every item.
    if (terms.size() == 1)
        return holds(terms[0]);
    // value is the running result of a level, and with_and tells how the whole group joins the
    // level outside it once it closes. Level 0 starts true, which leaves an "and" unchanged and
    // lets an empty query match everything.
    struct level {
        bool with_and = true;
        bool value = true;
    } stack[32];
    int depth = 0;
    const auto combine = [](bool& into, bool v, bool with_and) { into = with_and ? into && v : into || v; };
    for (const te::search_term& t : terms) {
        const bool v = holds(t);
        const bool with_and = t.join != te::join_or;
        // A term that opens a group is not combined here; its value starts the new level and
        // reaches this one when the group closes.
        if (t.open <= 0)
            combine(stack[depth].value, v, with_and);
        // Each level opened takes the value and join of this term. Depth stops at 31, the last of
        // the 32 entries, and further openings are dropped.
        for (int n = 0; n < t.open; ++n)
            if (depth < 31)
                stack[++depth] = level{with_and, v};
        // A closing at level 0 has no group to end and is dropped. Since dropped openings are not
        // counted, their closings end outer groups early.
        for (int n = 0; n < t.close; ++n)
            if (depth > 0) {
                combine(stack[depth - 1].value, stack[depth].value, stack[depth].with_and);
                --depth;
            }
    }
    // Groups still open at the end were never folded outwards, so they do not count.
    return stack[0].value;
}

// Random queries of every term kind, negations, "or" joins (a first one
// too) and groups, unbalanced and deeper than the stack: the matcher, which
// skips terms that cannot change the result, tests plain lists cheapest
// first and remembers texts in a memo, must agree with the evaluation of
// every term on every item, with and without a memo, and with one memo
// handed from query to query.
TEST(SearchMatcher, SkippingAndReorderingKeepTheResult)
{
    const char* const atoms[] = {"#holiday", "#sea", "city:paris", "4", ">=3", "<3", "@photo", "@video",
                                 "@media", "paris", "cafe", "world", "xyz", "with:Rating", "without:rating",
                                 "2014", "May", "@delete", "created:>=2014-05-07", "created:<2015-06-01",
                                 "modified:2014", "f/2.8", "~duration:750", "640x480", "list"};
    const std::vector<item> items = library();
    // The output of mt19937 for a given seed is fixed by the standard, and pick takes a plain
    // remainder where the result of a standard distribution could differ between libraries. A
    // failing query therefore comes up again on every run.
    std::mt19937 random(20141207);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    te::match_memo shared_memo;
    for (int q = 0; q < 3000; ++q) {
        std::string text;
        const int count = 1 + pick(6);
        for (int i = 0; i < count; ++i) {
            if (pick(3) == 0)
                text += "or ";
            // One term in five opens 33 groups, more than the stack holds; the others open at most
            // two. Closings are drawn independently below, from none to three, so most groups do
            // not balance.
            text += std::string(static_cast<std::size_t>(pick(5) == 0 ? 33 : pick(3) == 0 ? pick(3) : 0), '(');
            if (pick(4) == 0)
                text += '-';
            text += atoms[pick(std::size(atoms))];
            text += std::string(static_cast<std::size_t>(pick(3) == 0 ? pick(4) : 0), ')');
            text += ' ';
        }
        const te::search_t query = te::search_t::parse(text);
        const te::search_matcher matcher(query);
        te::match_memo own_memo;
        for (int round = 0; round < 2; ++round) {  // the second round answers from the memos
            for (const item& i : items) {
                const te::file_path path(te::folder_path("/photos"), i.name);
                const te::file_kind kind = te::file_type::find(i.name.c_str()).kind;
                // The day is taken from the matcher, so both sides count from the same one even if
                // midnight passes during the test.
                const bool want = evaluate_every_term(query.terms, i.properties, kind, i.flag, matcher.today);
                const auto got = [&](te::match_memo* memo) {
                    return matcher.match(path, i.properties, te::image_signature{}, &i.flag, memo) != te::match_none;
                };
                ASSERT_EQ(got(nullptr), want) << text << " on " << i.name;
                ASSERT_EQ(got(&own_memo), want) << text << " on " << i.name << " (memo)";
                ASSERT_EQ(got(&shared_memo), want) << text << " on " << i.name << " (shared memo)";
                // This overload takes the file kind from the caller. It must agree with the one
                // that finds the kind from the name.
                ASSERT_EQ(matcher.match(path, kind, i.properties, te::image_signature{}, &i.flag, &own_memo)
                              != te::match_none,
                          want)
                    << text << " on " << i.name << " (kind given)";
            }
        }
    }
}

// Far more texts than the memo has slots, spread over the whole range of
// user addresses, so that texts keep taking slots from each other: each
// must still get its own answer, never one remembered for a text that
// shared its slot, and answers asked again soon after must come from the
// memo. Texts off a 4-byte boundary are searched every time. The memo never
// reads a text, so the texts are bare addresses.
TEST(MatchMemo, AnswersOnlyForTheTextItRemembers)
{
    const auto text_at = [](std::uint64_t address) { return reinterpret_cast<const char*>(address); };
    // True for every third 4-byte step: offsets 4 and 8 give 1 and 2, offset 12 gives 3 and so 0.
    // Neighbouring addresses often differ in their answer, so one remembered for the wrong text
    // shows up.
    const auto truth = [](const char* text) { return reinterpret_cast<std::uintptr_t>(text) / 4 % 3 == 0; };
    std::size_t searches = 0;
    // Stands in for the real text search and counts its calls, which shows whether an answer came
    // from the memo.
    const auto find = [&](const char* text) {
        ++searches;
        return truth(text);
    };
    te::match_memo memo;
    memo.serve(1, 1);
    const te::match_memo::answers answers = memo.of_word(0);
    std::mt19937_64 random(11);
    constexpr int asked = 400'000;
    // The block offers 2^18 = 262,144 aligned addresses for 200,000 questions, so it is densely
    // used and some texts come back after others have taken their slots. The mask clears the two
    // low bits, which keeps the scattered addresses on 4-byte boundaries too.
    for (int i = 0; i < asked; ++i) {
        // Half anywhere below 2^47, half in one 1 MiB block.
        const std::uint64_t address = i % 2 == 0 ? random() % (std::uint64_t{1} << 47) & ~std::uint64_t{3}
                                                 : 0x7f0000000000 + 4 * (random() % (1 << 18));
        ASSERT_EQ(answers.found(text_at(address), find), truth(text_at(address))) << std::hex << address;
        // The first question may or may not have needed a search, so the count is taken after it.
        // The repeat must add nothing.
        const std::size_t before = searches;
        ASSERT_EQ(answers.found(text_at(address), find), truth(text_at(address))) << std::hex << address;
        ASSERT_EQ(searches, before) << "asked again at once, " << std::hex << address << " was searched again";
    }
    const std::size_t before = searches;
    // This address lies 2 past a 4-byte boundary, so both questions must be searched and the count
    // rises by exactly two.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(answers.found(text_at(0x7f0000000006), find), truth(text_at(0x7f0000000006)));
    EXPECT_EQ(searches, before + 2);
}

TEST(SearchMatcher, DatesCompareByUtcDay)
{
    // Seconds are fixed at 59, so the samples around a midnight are 23:59:59 and 00:00:59, one
    // minute apart but on different days.
    const auto at = [](int d, int hour, int minute) {
        prop::set p;
        p.set_date(prop::created, *te::date_t::from_civil(te::civil_time{2014, 5, d, hour, minute, 59, 0}));
        return p;
    };
    prop::set missing;  // 1970-01-01 stands for no date
    missing.set_date(prop::created, *te::date_t::from_civil(te::civil_time{1970, 1, 1, 12, 0, 0, 0}));
    // The flags are the expected results for 6 May 23:59, 7 May 00:00, 7 May 23:59, 8 May 00:00
    // and the missing date, in that order. A missing date fails every comparison, even "before
    // 2000", and so passes the negated one.
    const struct {
        const char* query;
        bool day_before_late, day_early, day_late, day_after_early, missing_date;
    } cases[] = {
        {"created:2014-05-07", false, true, true, false, false},
        {"created:>=2014-05-07", false, true, true, true, false},
        {"created:>2014-05-07", false, false, false, true, false},
        {"created:<2014-05-07", true, false, false, false, false},
        {"created:<=2014-05-07", true, true, true, false, false},
        {"-created:<2014-05-07", false, true, true, true, true},
        {"created:<2000-01-02", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const te::search_t q = te::search_t::parse(c.query);
        const te::search_matcher matcher(q);
        const auto test = [&](const prop::set& p) {
            return matcher.match(te::file_path("/p/a.jpg"), p, te::image_signature{}, nullptr) != te::match_none;
        };
        EXPECT_EQ(test(at(6, 23, 59)), c.day_before_late) << c.query;
        EXPECT_EQ(test(at(7, 0, 0)), c.day_early) << c.query;
        EXPECT_EQ(test(at(7, 23, 59)), c.day_late) << c.query;
        EXPECT_EQ(test(at(8, 0, 0)), c.day_after_early) << c.query;
        EXPECT_EQ(test(missing), c.missing_date) << c.query;
    }
}

TEST(SearchMatcher, FlagTermsAskForFlags)
{
    // One flag term among others is enough to ask for flags.
    EXPECT_TRUE(te::search_matcher(te::search_t::parse("@action #x")).needs_flags);
    EXPECT_FALSE(te::search_matcher(te::search_t::parse("#x")).needs_flags);
    EXPECT_TRUE(te::search_matcher(te::search_t::parse("#x")).has_terms);
    EXPECT_FALSE(te::search_matcher(te::search_t::parse("")).has_terms);
}

// The related-item tests, with a related photo at a known place and day.
class RelatedItems : public testing::Test {
protected:
    RelatedItems()
    {
        query.related_folder = te::folder_path("/photos");
        query.related_name = str::string_pool::instance().intern("me.jpg");
        // related() reaches into the matcher, so the matcher has to exist before the properties
        // below are set.
        matcher = std::make_unique<te::search_matcher>(query);
        related().set_u64_as_real(prop::size, 1000);
        related().set_real(prop::latitude, 48.8566f);
        related().set_real(prop::longitude, 2.3522f);
        related().set_date(prop::created, day(2019, 7, 14, 9));
    }

    prop::set& related() { return matcher->related_properties; }

    int match(const char* folder, const char* name, const prop::set& p,
              const te::image_signature& s = {}) const
    {
        return matcher->match(te::file_path(te::folder_path(folder), name), p, s, nullptr);
    }

    // A place `metres` north of the related item, on `d`.
    static prop::set placed(double metres, te::date_t d)
    {
        prop::set p;
        // One degree of latitude is about 111,195 m, so 150 m is about 0.00135 degrees. A float
        // near 48.86 has steps of about 0.4 m, far too small to move the distances used here
        // across the limit.
        p.set_real(prop::latitude, float(48.8566 + metres / 111195.0));
        p.set_real(prop::longitude, 2.3522f);
        p.set_date(prop::created, d);
        return p;
    }

    te::search_t query;
    std::unique_ptr<te::search_matcher> matcher;
};

TEST_F(RelatedItems, TheItemAndItsCopiesAreRelated)
{
    // The same folder and name are enough, even with no properties. In another folder the name,
    // compared without case, and the size must both agree.
    EXPECT_EQ(match("/photos", "me.jpg", prop::set{}), te::match_related);
    prop::set same_size;
    same_size.set_u64_as_real(prop::size, 1000);
    EXPECT_EQ(match("/backup", "ME.JPG", same_size), te::match_related);
    prop::set other_size;
    other_size.set_u64_as_real(prop::size, 999);
    EXPECT_EQ(match("/backup", "me.jpg", other_size), te::match_none);
}

TEST_F(RelatedItems, SimilarPicturesAreRelatedOnlyWithASignature)
{
    te::image_signature s;
    s.bytes.fill(50);
    // One byte off by 10 still counts as similar, while one off by 50, as in far below, does not.
    te::image_signature near = s;
    near.bytes[0] = 60;
    EXPECT_EQ(match("/x", "a.jpg", prop::set{}, near), te::match_none);  // related has no signature
    matcher->related_signature = s;
    EXPECT_EQ(match("/x", "a.jpg", prop::set{}, near), te::match_related);
    EXPECT_EQ(match("/x", "a.mp3", prop::set{}, near), te::match_none);  // not a picture
    te::image_signature far = s;
    far.bytes[0] = 100;
    EXPECT_EQ(match("/x", "a.jpg", prop::set{}, far), te::match_none);
}

TEST_F(RelatedItems, SameSongAndSameShotAreRelated)
{
    related().set_string(prop::album_artist, "Band");
    related().set_string(prop::title, "Song");
    related().set_string(prop::camera, "X100");
    related().set_string(prop::file_name, "DSC0001.JPG");
    prop::set song;
    song.set_string(prop::album_artist, "Band");
    song.set_string(prop::title, "Song");
    EXPECT_EQ(match("/x", "other.mp3", song), te::match_related);
    // The same album artist with another title is no longer the same song.
    song.set_string(prop::title, "Other Song");
    EXPECT_EQ(match("/x", "other.mp3", song), te::match_none);

    // The file is called copy.jpg, so it is the recorded file name that must agree, together with
    // the camera and the day. 9:00 and 18:00 on 14 July are the same shot; the next day is not.
    prop::set shot;
    shot.set_string(prop::camera, "X100");
    shot.set_string(prop::file_name, "DSC0001.JPG");
    shot.set_date(prop::created, day(2019, 7, 14, 18));
    EXPECT_EQ(match("/x", "copy.jpg", shot), te::match_related);
    shot.set_date(prop::created, day(2019, 7, 15, 9));
    EXPECT_EQ(match("/x", "copy.jpg", shot), te::match_none);
}

TEST_F(RelatedItems, NearPlacesAndDays)
{
    // 150 m is near and 250 m is not, even on the same day. The day only chooses between the two
    // near results, and without a place an equal day gives no match.
    EXPECT_EQ(match("/x", "a.jpg", placed(150, day(2019, 7, 14, 20))), te::match_near_same_day);
    EXPECT_EQ(match("/x", "a.jpg", placed(150, day(2019, 7, 16))), te::match_near);
    EXPECT_EQ(match("/x", "a.jpg", placed(250, day(2019, 7, 14))), te::match_none);
    prop::set nowhere;
    nowhere.set_date(prop::created, day(2019, 7, 14));
    EXPECT_EQ(match("/x", "a.jpg", nowhere), te::match_none);
}

TEST_F(RelatedItems, TermsStillApply)
{
    // A matcher reads the terms when it is made.
    query.terms = te::search_t::parse("#kept").terms;
    // This has to be a copy, not a reference: the next line destroys the old matcher along with
    // its properties, and the new one starts without them.
    const prop::set kept_related = related();
    matcher = std::make_unique<te::search_matcher>(query);
    related() = kept_related;
    prop::set tagged = placed(10, day(2019, 7, 14));
    // Place and day already fit here, so only the missing tag keeps the item out.
    EXPECT_EQ(match("/x", "a.jpg", tagged), te::match_none);
    tagged.set_string(prop::tag, "kept");
    EXPECT_EQ(match("/x", "a.jpg", tagged), te::match_near_same_day);
}

TEST(SearchMatcher, DistanceOfKnownPlaces)
{
    // Arguments are latitude then longitude of each place in degrees, with west negative.
    EXPECT_NEAR(te::distance_km(51.5074, -0.1278, 48.8566, 2.3522), 343.5, 1.0);  // London-Paris
    EXPECT_DOUBLE_EQ(te::distance_km(10, 20, 10, 20), 0.0);
}

}  // namespace
