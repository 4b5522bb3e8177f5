// The ten sort orders: each order's key and the standard order that breaks
// its ties, the folders' order and the shuffle.
#include "catalogue/sort_order.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Noon of the given day, so the samples' dates differ by whole days. The result of from_civil is
// dereferenced unchecked, so the arguments must name a real date.
te::date_t sort_day(int year, int month, int d)
{
    return *te::date_t::from_civil(te::civil_time{year, month, d, 12, 0, 0, 0});
}

// A zero created_property or a null camera leaves that property unset on the item, while
// megapixels is set even when it is 0.
struct sample {
    const char* path;
    std::uint64_t size;
    te::date_t created_property;  // zero: none
    te::date_t listing_created;
    std::uint64_t modified;
    const char* camera;
    float megapixels;
    std::int32_t random;
};

// Ties on purpose: img9 and img10 share size and last-write time, img9 and
// Theory share Created and, with The Sea, megapixels; Theory and a.mp3 share
// a size.
const sample samples[] = {
    {"/a/The Sea.jpg", 300, sort_day(2020, 1, 5), sort_day(2001, 1, 1), 3, "Canon", 12, 40},
    {"/a/img10.jpg", 100, {}, sort_day(2021, 1, 1), 1, nullptr, 0, 10},
    {"/a/img9.jpg", 100, sort_day(2019, 3, 3), sort_day(2001, 1, 1), 1, "Canon", 12, 30},
    {"/a/Theory.png", 200, sort_day(2019, 3, 3), sort_day(2001, 1, 1), 2, "Nikon", 24, 20},
    {"/b/a.mp3", 200, {}, sort_day(2010, 1, 1), 0, nullptr, 0, 50},
};

// Builds new items on each call, in table order, so a test can sort or change them without
// touching another's. StandardOrderIsTotalOverCase relies on items[2] being img9.jpg.
std::vector<std::shared_ptr<te::file_item>> make_samples()
{
    std::vector<std::shared_ptr<te::file_item>> items;
    for (const sample& s : samples) {
        te::listed_file record;
        record.path = te::file_path(s.path);
        record.size = s.size;
        record.created = s.listing_created;
        const auto item = std::make_shared<te::file_item>(record);
        item->modified = s.modified;
        // Without the property a file sorts by its listing date: img10 (listed 2021) comes before
        // The Sea (Created 2020). The three files with the property are listed in 2001, so a sort
        // that preferred the listing date would wrongly put them behind a.mp3 (listed 2010).
        if (s.created_property.value())
            item->properties.set_date(prop::created, s.created_property);
        if (s.camera)
            item->properties.set_string(prop::camera, s.camera);
        item->properties.set_real(prop::megapixels, s.megapixels);
        // Fixed numbers make the shuffle repeatable: 10, 20, 30, 40, 50 gives img10, Theory, img9,
        // The Sea, a.mp3.
        item->sort_random = s.random;
        items.push_back(item);
    }
    return items;
}

struct order_case {
    const char* name;
    te::sort_order order;
    std::vector<std::string> expected;
};

// Digits in names compare by value, so 9 comes before 10. a.mp3 is last although its name alone
// would put it first; it differs from the others in both folder and type. This must stay defined
// above order_cases, which copies it during initialization.
const std::vector<std::string> standard = {"img9.jpg", "img10.jpg", "The Sea.jpg", "Theory.png", "a.mp3"};

// Sizes, dates and pixels run from the highest down, and equal keys fall back to the standard
// order: size 300 is The Sea, 200 is Theory then a.mp3, 100 is img9 then img10. No sample is given
// a rating, so that case is one big tie.
const order_case order_cases[] = {
    {"Default", te::sort_order::standard, standard},
    {"Location", te::sort_order::location, standard},
    {"Rating", te::sort_order::rating, standard},
    {"Shuffle", te::sort_order::shuffle, {"img10.jpg", "Theory.png", "img9.jpg", "The Sea.jpg", "a.mp3"}},
    {"Size", te::sort_order::size, {"The Sea.jpg", "Theory.png", "a.mp3", "img9.jpg", "img10.jpg"}},
    {"Type", te::sort_order::type, {"img9.jpg", "img10.jpg", "The Sea.jpg", "a.mp3", "Theory.png"}},
    {"DateCreated", te::sort_order::date_created, {"img10.jpg", "The Sea.jpg", "img9.jpg", "Theory.png", "a.mp3"}},
    {"DateModified", te::sort_order::date_modified, {"The Sea.jpg", "Theory.png", "img9.jpg", "img10.jpg", "a.mp3"}},
    {"Camera", te::sort_order::camera, {"img9.jpg", "The Sea.jpg", "Theory.png", "img10.jpg", "a.mp3"}},
    {"Pixels", te::sort_order::pixels, {"Theory.png", "img9.jpg", "The Sea.jpg", "img10.jpg", "a.mp3"}},
};

class SortOrders : public testing::TestWithParam<order_case> {};

TEST_P(SortOrders, OrderWithTieBreaks)
{
    const order_case& c = GetParam();
    // Sorting from both input orders shows that ties are broken by a rule: if equal keys merely
    // kept their input order, one of the two passes would fail.
    for (bool reversed_input : {false, true}) {
        auto items = make_samples();
        if (reversed_input)
            std::reverse(items.begin(), items.end());
        te::sort_group_items(c.order, items, /*reverse=*/false);
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->name.c_str());
        EXPECT_EQ(names, c.expected) << (reversed_input ? "from reversed input" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SortOrders, testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortOrder, ReverseAndLabels)
{
    auto items = make_samples();
    te::sort_group_items(te::sort_order::standard, items, /*reverse=*/true);
    EXPECT_STREQ(items.front()->name, "a.mp3");
    EXPECT_STREQ(te::sort_order_label(te::sort_order::date_created), "by Date Created");
    // A value with no label gives an empty text; a null pointer would fail this check.
    EXPECT_STREQ(te::sort_order_label(static_cast<te::sort_order>(10)), "");
}

TEST(SortOrder, StandardOrderIsTotalOverCase)
{
    auto items = make_samples();
    te::listed_file upper;
    upper.path = te::file_path("/a/IMG9.jpg");
    const auto twin = std::make_shared<te::file_item>(upper);
    // The names differ only in case, yet the comparison must not call the two files equal, or
    // their order would depend on the input.
    EXPECT_NE(te::compare_items(*twin, *items[2]), 0);
    // Swapping the arguments must flip the sign and keep the magnitude, as the two results are
    // compared as numbers.
    EXPECT_EQ(te::compare_items(*twin, *items[2]), -te::compare_items(*items[2], *twin));
    EXPECT_EQ(te::compare_items(*items[2], *items[2]), 0);
}

TEST(SortOrder, Folders)
{
    std::vector<std::shared_ptr<te::folder_item>> folders;
    for (const auto& [path, bytes] : std::vector<std::pair<const char*, std::uint64_t>>{
             {"/x/The Zoo", 10}, {"/x/b10", 30}, {"/x/b9", 20}}) {
        te::listed_folder record;
        record.folder = te::folder_path(path);
        folders.push_back(std::make_shared<te::folder_item>(record));
        folders.back()->summary.total_bytes = bytes;
    }
    // The copies share the folder items; sorting one moves only its pointers, so both sorts start
    // from the same order.
    auto by_name = folders;
    te::sort_folders(te::sort_order::standard, by_name);
    EXPECT_STREQ(by_name[0]->name, "b9");
    EXPECT_STREQ(by_name[1]->name, "b10");
    EXPECT_STREQ(by_name[2]->name, "The Zoo");
    auto by_size = folders;
    te::sort_folders(te::sort_order::size, by_size);  // smallest first, unlike files
    EXPECT_STREQ(by_size[0]->name, "The Zoo");
    EXPECT_STREQ(by_size[2]->name, "b10");
}

}  // namespace
