// Numbered keys get their numbers in the order first given and keep them
// as the table grows, also when every key has the same hash (a chain of
// neighbours, told apart only by comparing keys), and unknown keys are
// not found.
#include "catalogue/numbered_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct numbered_keys_same_hash {
    std::size_t operator()(const std::string&) const { return 42; }
};

template <class Hash>
void numbered_keys_check(std::size_t count)
{
    te::numbered_keys<std::string, Hash> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [number, added] = keys.insert("key " + std::to_string(i));
        ASSERT_TRUE(added);
        ASSERT_EQ(number, i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto [number, added] = keys.insert("key " + std::to_string(i));
        ASSERT_FALSE(added);
        ASSERT_EQ(number, i);
        ASSERT_EQ(keys.find("key " + std::to_string(i)), i);
        ASSERT_EQ(keys.key(static_cast<std::uint32_t>(i)), "key " + std::to_string(i));
    }
    EXPECT_EQ(keys.size(), count);
    EXPECT_EQ(keys.find("key " + std::to_string(count)), keys.none);
}

TEST(NumberedKeys, NumbersInOrderAcrossGrowth)
{
    for (const std::size_t count : {0u, 1u, 8u, 9u, 1000u}) {
        SCOPED_TRACE(count);
        numbered_keys_check<std::hash<std::string>>(count);
    }
}

TEST(NumberedKeys, KeysOfOneHashAreToldApart)
{
    numbered_keys_check<numbered_keys_same_hash>(300);
}

TEST(NumberedKeys, ReservedTableFindsNothingUntilFilled)
{
    te::numbered_keys<std::string> keys;
    EXPECT_EQ(keys.find("a"), keys.none);
    keys.reserve(100);
    EXPECT_EQ(keys.find("a"), keys.none);
    EXPECT_EQ(keys.insert("a").first, 0u);
    EXPECT_EQ(keys.find("a"), 0u);
}

}  // namespace
