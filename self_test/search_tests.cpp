// self_test/search_tests.cpp: the self-tests of the search language: how a
// typed text is cut into tokens, how a query survives being written as
// text and read back, whether a query matches one item's properties, and
// how many of the samples a query finds in an indexed copy of the test
// data folder. Dates are read under the day-first locale en_GB and stored
// as UTC, so the results are the same in every time zone.
#include "self_test/test_bodies.h"

#include "catalogue/search.h"
#include "catalogue/search_matcher.h"
#include "catalogue/search_tokenizer.h"
#include "foundation/date.h"
#include "foundation/known_folders.h"
#include "metadata/property_key.h"
#include "platform/date_locale.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"
#include "self_test/sample_index.h"

#include <optional>
#include <string>
#include <vector>

namespace te {
namespace search_tests {

constexpr char day_first_locale[] = "en_GB";

date_t utc_midnight(int year, int month, int day)
{
    // The result is dereferenced unchecked, so year, month and day must form a real date.
    return *date_t::from_civil(civil_time{year, month, day, 0, 0, 0, 0});
}

// One value of `k`, a text or a date or a number, as a property set holds it.
prop::key_val text_value(const prop::key* k, const std::string& text)
{
    // The set serves to build the pair: with one value in it, begin() is that value. It is
    // returned by value because the holder ends with the function.
    prop::set holder;
    holder.set_string(k, text);
    return *holder.begin();
}

prop::key_val date_value(const prop::key* k, date_t date)
{
    prop::set holder;
    holder.set_date(k, date);
    return *holder.begin();
}

// ---- Tokens.

// What one token must hold; -1 and null fields are not compared.
struct token_row {
    // 1 for a wanted term, 0 for one negated with "-".
    int positive;
    int approximate;
    // 1 for a term joined by "or" or "|", 2 for one that starts the text or simply follows
    // another.
    int join;
    // Brackets opened before the term and, in the next field, closed after it: in "(#tree or
    // house)" tree has open 1 and close 0, house open 0 and close 1.
    int open;
    int close;
    // An empty string is compared, unlike null: it demands a token without a key.
    const char* key;
    const char* value;
};

void should_tokenize_as(const search_token& token, const token_row& row)
{
    const std::string subject = "Should tokenize search";
    if (row.positive >= 0)
        should_equal_bool(row.positive != 0, token.positive, subject, "Test");
    if (row.approximate >= 0)
        should_equal_bool(row.approximate != 0, token.approximate, subject, "Test");
    if (row.join >= 0)
        should_equal_int(row.join, token.join, subject);
    if (row.open >= 0)
        should_equal_int(row.open, token.open, subject);
    if (row.close >= 0)
        should_equal_int(row.close, token.close, subject);
    if (row.key)
        should_equal(row.key, token.key, subject);
    if (row.value)
        should_equal(row.value, token.value, subject);
}

// ---- Writing and reading back.

void should_reparse_search(const search_t& query)
{
    // The check is on text, not on terms: the query is written, read and written again, and the
    // two writings must be equal. What a user typed may change its form in the first writing,
    // since that is not compared with the input.
    const std::string written = query.text();
    should_equal(written, search_t::parse(written).text(), "Address");
}

// The key comes without a value. That is enough for a term that asks about the property itself,
// such as presence, or that keeps its operand elsewhere, as within_days does in number.
search_term with_key(term_kind kind, const prop::key* k)
{
    search_term term;
    term.kind = kind;
    term.value = prop::key_val(k);
    return term;
}

// Returns the query it was given, so that calls nest: add_with(built[4].add_without(prop::city),
// prop::latitude) leaves both terms in one query.
search_t& add_with(search_t& query, const prop::key* k)
{
    query.terms.push_back(with_key(term_kind::presence, k));
    return query;
}

search_t& add_text(search_t& query, const std::string& text)
{
    search_term term;
    term.kind = term_kind::text;
    term.text = text;
    query.terms.push_back(term);
    return query;
}

// Relies on add_property putting its term last: that last term is the one turned negative, so
// nothing may be appended between the two steps.
search_t& add_excluded(search_t& query, const prop::key_val& value)
{
    query.add_property(value);
    query.terms.back().positive = false;
    return query;
}

search_t& add_within_days(search_t& query, int days, bool created)
{
    search_term term = with_key(term_kind::within_days, created ? prop::created : prop::modified);
    term.number = days;
    query.terms.push_back(term);
    return query;
}

search_t app_data_query()
{
    search_t query;
    query.selectors.push_back(item_selector{known_folders::app_data()});
    return query;
}

// ---- Matching one item.

bool terms_match(const prop::set& properties, const std::string& text)
{
    const search_t query = search_t::parse(text);
    // Runs the terms against a bare property set, without an index; selectors in the text play no
    // part. The item is passed as a photo, and today's day number is read from the clock at each
    // call.
    return match_terms(properties, query.terms, file_kind::photo, flag_none, date_t::now().day_number());
}

// The query text is also the subject of the check, so a failed row names itself.
const prop::set& should_match_query(const prop::set& properties, const std::string& text)
{
    should_equal_bool(true, terms_match(properties, text), text, "Test");
    return properties;
}

const prop::set& should_not_match_query(const prop::set& properties, const std::string& text)
{
    should_equal_bool(false, terms_match(properties, text), text, "Test");
    return properties;
}

// Changes the caller's set and returns it. A second call must add its tag beside the first, which
// the tagged_both rows of test_match depend on.
prop::set& with_tag(prop::set& properties, const char* tag)
{
    properties.set_string(prop::tag, tag);
    return properties;
}

prop::set& with_sample_description(prop::set& properties)
{
    properties.set_string(prop::description, "one two three");
    return properties;
}

struct match_row {
    const char* query;
    bool matches;
};

void should_match_rows(const prop::set& properties, std::initializer_list<match_row> rows)
{
    for (const match_row& row : rows) {
        if (row.matches)
            should_match_query(properties, row.query);
        else
            should_not_match_query(properties, row.query);
    }
}

// ---- Counting in the sample index.

struct sample_catalogue {
    // Members are built in the order of declaration, and it matters here: the index takes the
    // context, and the database takes both.
    app_context context{std::make_unique<platform::null_secret_backend>()};
    item_index_state index{context};
    database db{index, context};
};

// The indexed copy of the test data folder, made and filled by the first
// count test of the process and kept until it ends (never destroyed: the
// process ends with it, and no test may find it gone).
item_index_state& sample_index()
{
    static sample_catalogue* const catalogue = new sample_catalogue;
    // Opening and filling are tested separately. After an opening that threw, the next call tries
    // again with a new scratch file; an index that already holds rows is not filled a second time,
    // so the count tests share one indexing.
    if (!catalogue->db.is_open())
        open_scratch_database(catalogue->db, make_scratch_file(".jpg"));
    if (catalogue->index.stored_count() == 0)
        index_sample_folder(catalogue->index, catalogue->db);
    return catalogue->index;
}

// The text gives the terms, and the selector of the test data folder is added afterwards, so a
// query need not name a folder. Matching folders count as well as files: 2 folders and 5 files
// give 7.
int count_search_results(item_index_state& index, const std::string& text)
{
    search_t query = search_t::parse(text);
    item_selector samples{test_data_folder()};
    samples.recursive = true;
    query.selectors.push_back(samples);
    const te::index_folders folders = sample_index_folders();
    query_inputs inputs;
    inputs.folders = &folders;
    const item_set found = index.query_items(query, inputs).apply();
    return static_cast<int>(found.folders.size() + found.files.size());
}

}  // namespace search_tests

using namespace search_tests;

// Puts the hard cases into one line and compares the tokens in order. Single quotes keep the marks
// inside them as plain text; "tag : spaces" is a key and a value in spite of the blanks; 12:00
// keeps its colon and gets no key; the hyphen inside nega-tive stays, while the one in front
// negates.
void test_parse_search()
{
    // "c:\test", a drive path, is "/tmp/test" here: one word without a key.
    const std::string text = std::string("  (#tree or house)    -nega-tive aperture:f/2.0   's\"om:e#inv-lid~s'") +
                             " -description:\"hello world\" ~ tag : spaces /tmp/test 12:00 or -#tree|ant";
    // The last two rows come from "-#tree|ant": a negated tag tree and a plain ant. Both have join
    // 1, tree from the "or" before it and ant from the "|"; the minus does not carry over to ant.
    const token_row rows[] = {
        {1, -1, 2, 1, 0, "tag", "tree"},
        {1, -1, 1, 0, 1, "", "house"},
        {0, -1, 2, 0, 0, "", "nega-tive"},
        {1, -1, 2, 0, 0, "aperture", "f/2.0"},
        {1, -1, -1, -1, -1, "", "s\"om:e#inv-lid~s"},
        {0, -1, -1, -1, -1, "description", "hello world"},
        {-1, 1, -1, -1, -1, "tag", "spaces"},
        {1, -1, -1, -1, -1, "", "/tmp/test"},
        {1, -1, -1, -1, -1, "", "12:00"},
        {0, -1, 1, -1, -1, "tag", "tree"},
        {1, -1, 1, -1, -1, "", "ant"},
    };
    const std::vector<search_token> tokens = search_tokenizer().tokenize(text);
    // Must come before the loop, which reads a token for each row. More tokens than rows are
    // accepted.
    should_equal_bool(true, tokens.size() >= std::size(rows), "Should tokenize search", "Test");
    for (std::size_t i = 0; i < std::size(rows); ++i)
        should_tokenize_as(tokens[i], rows[i]);
}

void test_format_search()
{
    const platform::date_locale::scoped_user day_first(day_first_locale);
    // One empty query for each index from 0 to 16 used below; a further case needs a larger size
    // as well.
    std::vector<search_t> built(17);
    add_with(built[0], prop::duration);
    built[1] = app_data_query();
    built[2] = app_data_query();
    add_text(built[2], "*.jpg");
    built[3].add_without(prop::tag);
    add_with(built[4].add_without(prop::city), prop::latitude);
    built[5].add_year(2000);
    built[6].add_year(2000).add_month(5);
    built[7].add_property(text_value(prop::tag, "Ingrid"));
    built[8].add_property(prop::key_val::of_int(prop::duration, 500));
    // Holds ~ and -, which in typed text mark approximate and negated terms, so the writing has to
    // keep them apart from syntax.
    add_text(built[9], "!~-");
    add_excluded(built[10], text_value(prop::tag, "Ingrid"));
    built[11].add_property(text_value(prop::tag, "Ingrid")).add_property(text_value(prop::tag, "Tomas"));
    add_excluded(built[12].add_property(text_value(prop::tag, "Ingrid")), text_value(prop::tag, "Tomas"));
    add_text(add_text(built[13], "Ingrid"), "Tomas");
    add_within_days(built[14], 7, true);
    add_within_days(built[15], 7, false);
    built[16].add_property(prop::key_val::of_int(prop::duration, 33));
    built[16].terms.back().approximate = true;
    for (const search_t& query : built)
        should_reparse_search(query);

    // These cases begin as typed text, so they are parsed once before the round trip. They add
    // joins, nested brackets, month names and @ words to the queries built term by term above.
    const char* const typed[] = {
        "2014 2015",
        "2014 @photo",
        "2014 -@video",
        "2014 @audio",
        "2014 @media",
        "2014 @action",
        "2014 @delete",
        "2014 or 2015",
        "Ingrid Tomas",
        "Ingrid or Tomas",
        "Created:7",
        "Modified:7",
        "(2014 or 2015) (May or June)",
        "Ingrid or ((Tomas or Lucia) or Pavel)",
        "(2013 or 2014 or 2015) (May or June or July)",
    };
    for (const char* text : typed)
        should_reparse_search(search_t::parse(text));
}

void test_match()
{
    // The three tag sets face the same four queries. With one tag, "or" holds and "and" fails;
    // with both tags, all four hold.
    prop::set tagged_a;
    should_match_rows(with_tag(tagged_a, "aaa"),
                      {{"#aaa", true}, {"#bbb", false}, {"#aaa or #bbb", true}, {"#aaa and #bbb", false}});
    prop::set tagged_b;
    should_match_rows(with_tag(tagged_b, "bbb"),
                      {{"#aaa", false}, {"#bbb", true}, {"#aaa or #bbb", true}, {"#aaa and #bbb", false}});
    prop::set tagged_both;
    should_match_rows(with_tag(with_tag(tagged_both, "aaa"), "bbb"),
                      {{"#aaa", true}, {"#bbb", true}, {"#aaa or #bbb", true}, {"#aaa and #bbb", true}});
    prop::set rated;
    rated.set_int(prop::rating, 4);
    // A bare number is compared with the rating. "3 4" matches a rating of 4 just as "3 or 4"
    // does, while a written "and" asks for both values at once and fails.
    should_match_rows(rated, {{"rate:4", true},
                              {"4", true},
                              {">= 4", true},
                              {"> 4", false},
                              {">3", true},
                              {"3 4", true},
                              {"3 or 4", true},
                              {"3 and 4", false}});
    prop::set described;
    // Unquoted words may match separately, but quoted ones must stand together: 'one three' fails
    // because "two" lies between them.
    should_match_rows(with_sample_description(described), {{"two", true},
                                                           {"one two", true},
                                                           {"two three", true},
                                                           {"'two three'", true},
                                                           {"'one three'", false}});
}

// Checks a query twice, with the extra value and without it, so a match is proved to come from
// that value. The base already has a name, a tag, a duration and a modified date; a query that one
// of these satisfies fails the second check.
void test_match_query(const prop::key_val& extra, const char* query)
{
    const platform::date_locale::scoped_user day_first(day_first_locale);
    prop::set base;
    base.set_string(prop::file_name, "test");
    base.set_string(prop::tag, "tree");
    base.set_int(prop::duration, 100);
    base.set_date(prop::modified, utc_midnight(1972, 5, 25));
    // Copied before the extra value goes in, because base must stay without it for the second
    // check.
    prop::set added = base;
    added.insert(extra);
    should_match_query(added, query);
    should_not_match_query(base, query);
}

void test_match_created(int year, int month, int day, const char* query)
{
    test_match_query(date_value(prop::created, utc_midnight(year, month, day)), query);
}

void test_match_tag(const char* tag, const char* query)
{
    test_match_query(text_value(prop::tag, tag), query);
}

void test_search_count(const char* query, int expected)
{
    // Set before the index is fetched, since the first call also scans the samples, and kept while
    // the query text is parsed.
    const platform::date_locale::scoped_user day_first(day_first_locale);
    item_index_state& index = sample_index();
    should_equal_int(expected, count_search_results(index, query), query);
}

}  // namespace te
