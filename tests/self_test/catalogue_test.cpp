// The self-test catalogue: its size, the names shared by several entries,
// and the places of the entries whose names sort them apart.
#include "self_test/test_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> catalogue_names()
{
    std::vector<std::string> names;
    // The callback writes to a local by reference, so this relies on register_self_tests calling
    // it before it returns. The names keep the order of registration, on which the fixed indexes
    // in the tests below depend.
    te::register_self_tests([&names](std::string name, std::function<void()> body) {
        EXPECT_TRUE(body) << name;
        names.push_back(std::move(name));
    });
    return names;
}

TEST(SelfTestCatalogue, Holds135EntriesInTheirOrder)
{
    const std::vector<std::string> names = catalogue_names();
    // ASSERT and not EXPECT: a shorter list ends the test here, before the fixed indexes below
    // could read past its end.
    ASSERT_EQ(te::self_test_count, static_cast<int>(names.size()));
    EXPECT_EQ("Should add tags jpg", names[0]);
    EXPECT_EQ("z Should convert raw to jpeg", names[4]);
    EXPECT_EQ("Should load metadata from Byzantium.avi", names[10]);
    EXPECT_EQ("Should save .tiff", names[33]);
    EXPECT_EQ("Should update tuesday.gif", names[46]);
    EXPECT_EQ("Should Match SideCars", names[64]);
    EXPECT_EQ("Should hash image", names[116]);
    EXPECT_EQ("Should detect original path", names[124]);
    EXPECT_EQ("Should not crash on MP3", names[134]);
}

TEST(SelfTestCatalogue, SharedNamesStandTogether)
{
    const std::vector<std::string> names = catalogue_names();
    ASSERT_EQ(te::self_test_count, static_cast<int>(names.size()));
    // Entries 65 to 71 are the 7 "Should match" tests, and 72 to 115 the 44 "Should search" tests.
    // Adding an entry before or inside these runs shifts the bounds.
    for (int i = 65; i < 72; ++i)
        EXPECT_EQ("Should match", names[i]) << i;
    for (int i = 72; i < 116; ++i)
        EXPECT_EQ("Should search", names[i]) << i;
    // The loops show that the runs are unbroken; the counts show that no entry of either name
    // stands elsewhere. The comparison is exact, so "Should Match SideCars" at 64 is not counted.
    EXPECT_EQ(7, std::count(names.begin(), names.end(), "Should match"));
    EXPECT_EQ(44, std::count(names.begin(), names.end(), "Should search"));
}

}  // namespace
