// The benchmark's queries against its made-up library: the matcher must
// find exactly the items that a plain evaluation of each item's own fields
// finds, for every query shape (AND lists, OR groups, negation, date
// ranges, free-text words) and share of matches.
#include "bench/search_library.h"
#include "catalogue/match_memo.h"
#include "catalogue/search_matcher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace search_reference_test {
namespace {

constexpr std::size_t item_count = 50'000;  // 0.2 % is still about 100 items

const std::vector<search_library::item>& library()
{
    static const std::vector<search_library::item> items = search_library::make_library(item_count);
    return items;
}

class SearchReference : public testing::TestWithParam<search_library::query_case> {};

TEST_P(SearchReference, MatchesWhatThePlainEvaluationFinds)
{
    const auto& c = GetParam();
    const te::search_t query = te::search_t::parse(c.text);
    const te::search_matcher matcher(query);
    std::size_t expected = 0;
    std::size_t wrong = 0;
    te::match_memo memo;  // as the benchmark runs it
    for (const auto& item : library()) {
        const bool want = c.reference(item.raw);
        const bool got = matcher.match(item.path, item.properties, te::image_signature{}, nullptr, &memo)
            != te::match_none;
        EXPECT_EQ(matcher.match(item.path, item.properties, te::image_signature{}, nullptr) != te::match_none, got)
            << c.text << ": the memo changed the result for " << item.path.str();
        EXPECT_EQ(matcher.match(item.path, item.kind, item.properties, te::image_signature{}, nullptr, &memo)
                      != te::match_none,
                  got)
            << c.text << ": the given kind changed the result for " << item.path.str();
        expected += want;
        if (got != want && ++wrong <= 3)
            ADD_FAILURE() << c.text << ": item " << item.path.str() << " should " << (want ? "" : "not ")
                          << "match";
    }
    EXPECT_EQ(wrong, 0u) << c.text;
    EXPECT_GT(expected, 0u) << "the library has no item for " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Queries, SearchReference, testing::ValuesIn(search_library::queries()),
                         [](const auto& info) {
                             // "or_group_0.2pct" -> "OrGroup0p2pct"
                             std::string name;
                             bool upper = true;
                             for (const char ch : std::string(info.param.name)) {
                                 if (ch == '_') {
                                     upper = true;
                                     continue;
                                 }
                                 name += ch == '.' ? 'p' : upper ? char(std::toupper(ch)) : ch;
                                 upper = false;
                             }
                             return name;
                         });

}  // namespace
}  // namespace search_reference_test
