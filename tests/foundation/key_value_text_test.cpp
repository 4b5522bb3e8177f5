// Tests of the key:value words that keep a map of texts in one line.
#include "foundation/key_value_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Splits words into a map that may already hold entries, and joins a map back into words. Words
// without a colon are skipped, and a later value replaces an earlier one.
TEST(KeyValueText, SplitKeepsOtherEntriesAndTheLastValueOfAKey)
{
    std::map<std::string, std::string> entries = {{"kept", "x"}};
    str::split_key_values("a:1 b: :c plain \"d:two words\" a:3", entries);
    const std::map<std::string, std::string> expected = {
        {"kept", "x"}, {"a", "3"}, {"b", ""}, {"", "c"}, {"d", "two words"}};
    EXPECT_EQ(entries, expected);
}

TEST(KeyValueText, JoinedTextSplitsBackIntoTheSameMap)
{
    EXPECT_EQ(str::join_key_values({}), "");
    const std::map<std::string, std::string> entries = {
        {"Date", "icons"}, {"Folder name", "detail"}, {"say \"hi\"", "x"}, {"", "e"}};
    const std::string text = str::join_key_values(entries);
    // Words follow the map's key order, so the empty key comes first. A key with double quotes is
    // wrapped in single ones.
    EXPECT_EQ(text, "\":e\" \"Date:icons\" \"Folder name:detail\" 'say \"hi\":x'");
    std::map<std::string, std::string> back;
    str::split_key_values(text, back);
    EXPECT_EQ(back, entries);
}

}  // namespace
