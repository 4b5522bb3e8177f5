// Installing the rows a database load read, batch by batch as the load
// hands them over: with any number of helper threads the stored rows and
// every counter (its latest dates included, which depend on the order rows
// are counted in) equal adding the rows one by one in their order, the
// first row of a key winning.
#include "catalogue/index_row_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

te::item_row_key key_of(int i, std::uint64_t today)
{
    const std::string name = "f" + std::to_string(i) + (i % 3 ? ".jpg" : ".mp4");
    // Every eleventh file was written "in the future" (a wrong camera clock).
    const std::uint64_t day = i % 11 == 0 ? today + 300 + i % 5 : today - 1 - (i * 17) % 5000;
    return {str::string_pool::instance().intern(str::text_range(name.c_str())), day * te::date_t::ticks_per_day,
            1000 + i};
}

prop::set properties_of(int i, std::uint64_t today)
{
    prop::set set;
    set.set_string(prop::tag, "tag" + std::to_string(i % 40));
    set.set_int(prop::rating, i % 6);
    set.set_int(prop::duration, i % 13);
    // Every seventh Created date lies in the future, so a counter's latest
    // date depends on the order of its rows.
    const std::uint64_t day = i % 7 == 0 ? today + 100 + i % 9 : today - 1 - (i * 31) % 9000;
    set.set_date(prop::created, te::date_t(te::date_t::ticks_per_day * day));
    if (i % 5 == 0)
        set.set_int(prop::year, 2000 + i % 25);  // the same counters as the years of Created
    set.set_u64_as_real(prop::size, std::uint64_t(1'000'000 + i * 4099));
    return set;
}

// Counters by (key name, value), as count_values fills them.
struct reference_counters {
    struct counter {
        te::item_summary summary;
        void add_properties(const te::item_row_key& k, const prop::set& set, bool add)
        {
            summary.add_properties(k, set, add);
        }
    };
    using key_type = std::pair<const char*, const char*>;
    std::map<std::pair<std::string, std::string>, counter> by_value;
    counter& operator[](const key_type& k) { return by_value[{k.first, k.second}]; }
};

class IndexLoad : public testing::TestWithParam<unsigned> {};

TEST_P(IndexLoad, EqualsAddingTheRowsOneByOne)
{
    constexpr int row_count = 9000;  // more than one step of the rows the counters follow
    const std::uint64_t today = te::date_t::now().day_number();
    std::vector<te::stored_row> rows;
    reference_counters expected;
    for (int i = 0; i < row_count; ++i) {
        // Every fiftieth row repeats the key of the row before (the first
        // batch's last row, once): it is dropped.
        const int key_index = i % 50 == 0 && i > 0 ? i - 1 : i;
        const te::item_row_key key = key_of(key_index, today);
        if (key_index == i)
            properties_of(i, today).count_values(key, expected, /*add=*/true);
        rows.push_back({key, properties_of(i, today), {}});
    }
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    {
        te::item_index_state::row_loader loader(index, GetParam());
        loader.expect(rows.size());
        constexpr std::size_t batch_rows = 700;
        for (std::size_t first = 0; first < rows.size(); first += batch_rows) {
            const auto from = rows.begin() + static_cast<std::ptrdiff_t>(first);
            loader.add({from, from + static_cast<std::ptrdiff_t>(std::min(batch_rows, rows.size() - first))});
            if (first == 0)
                loader.add({});  // a batch of malformed rows only
        }
        EXPECT_EQ(index.stored_count(), 0u) << "nothing shows before install";
        loader.install({});
    }

    EXPECT_EQ(index.stored_count(), std::size_t(row_count - (row_count - 1) / 50));
    const auto stored = index.find_stored_row(key_of(699, today));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->properties, properties_of(699, today)) << "the first row of a key wins, across batches";

    std::map<std::string, std::size_t> values_per_key;
    for (const auto& [value, counter] : expected.by_value) {
        const te::item_summary got = index.counter_summary(value.first.c_str(), value.second.c_str());
        const te::item_summary& want = counter.summary;
        ASSERT_EQ(std::tie(got.items, got.photos, got.videos, got.photo_bytes, got.video_bytes, got.total_bytes,
                           got.duration),
                  std::tie(want.items, want.photos, want.videos, want.photo_bytes, want.video_bytes,
                           want.total_bytes, want.duration))
            << value.first << " " << value.second;
        EXPECT_EQ(got.latest_created, want.latest_created) << value.first << " " << value.second;
        EXPECT_EQ(got.latest_modified, want.latest_modified) << value.first << " " << value.second;
        ++values_per_key[value.first];
    }
    ASSERT_EQ(values_per_key.size(), 6u) << "Tag, Rating, Duration, Created, Year and Size";
    for (const auto& [name, count] : values_per_key)
        EXPECT_EQ(index.value_counts_of(name.c_str()).size(), count) << name << ": no counter more or less";
}

INSTANTIATE_TEST_SUITE_P(Helpers, IndexLoad, testing::Values(0u, 1u, 3u, 6u),
                         [](const auto& info) { return "Helpers" + std::to_string(info.param); });

}  // namespace

namespace {

// A loader that goes without install leaves the index as it was, and its
// helpers end.
TEST(IndexLoadAbandoned, LeavesTheIndexAsItWas)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    index.install_loaded_rows({{key_of(1, 1000), properties_of(1, 1000), {}}}, {});
    {
        te::item_index_state::row_loader loader(index, 3);
        loader.add({{key_of(2, 1000), properties_of(2, 1000), {}}, {key_of(3, 1000), properties_of(3, 1000), {}}});
    }
    EXPECT_EQ(index.stored_count(), 1u);
    EXPECT_EQ(index.value_counts_of("Tag").size(), 1u);
}

}  // namespace
