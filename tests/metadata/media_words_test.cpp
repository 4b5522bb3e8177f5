// Tests of media kind words and the genre suggestion lists.
#include "metadata/media_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Checks the words shown for a media kind and the genre lists offered for it. Both functions take
// a kind number, and numbers without a word of their own fall back to "photo" or "photos".
TEST(MediaWords, KindNames)
{
    const struct {
        int kind;
        bool plural;
        const char* name;
    } cases[] = {
        {2, true, "videos"}, {2, false, "video"}, {3, true, "audio"},    {3, false, "audio"},
        {101, true, "media"}, {102, false, "playable"}, {1, true, "photos"}, {1, false, "photo"},
        {0, true, "photos"}, {8, false, "photo"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(prop::media_type_name(c.kind, c.plural), c.name) << c.kind << c.plural;
}

TEST(MediaWords, GenreListsPerKind)
{
    EXPECT_EQ(prop::suggestion_list(1).size(), 61u);
    EXPECT_EQ(prop::suggestion_list(1).front(), "Abstract");
    EXPECT_EQ(prop::suggestion_list(3).size(), 28u);
    EXPECT_EQ(prop::suggestion_list(3).back(), "World");
    EXPECT_EQ(prop::suggestion_list(2).size(), 29u);
    // Compares addresses: kind 0 gets the very same list object as kind 2, not an equal copy.
    EXPECT_EQ(&prop::suggestion_list(0), &prop::suggestion_list(2));

    const auto& all = prop::suggestion_list(103);
    // The combined list merges the three others and drops three repeats: 61 + 28 + 29 - 3 = 115.
    EXPECT_EQ(all.size(), 61u + 28u + 29u - 3u);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "Abstract");
    EXPECT_EQ(all[1], "Action");
    EXPECT_EQ(all[2], "Action & Adventure");
    EXPECT_EQ(std::count(all.begin(), all.end(), "Comedy"), 1);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // adjacent_find sees only neighbouring repeats, so it proves that there are none only because
    // the list is sorted.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
