// Tests of the message table: which ids have texts and how many "%s"
// placeholders each text leaves for its caller.
#include "shell/message_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that ids 0 to 10 have a text with the expected number of placeholders and that other ids
// give null; the count is of percent signs, and one not followed by "s" fails the running test,
// even at the very end of a text, where the terminating zero is read.
int placeholders(const char* text)
{
    int count = 0;
    for (std::string::size_type at = std::string(text).find('%'); at != std::string::npos;
         at = std::string(text).find('%', at + 1)) {
        EXPECT_EQ(text[at + 1], 's') << "only %s placeholders: " << text;
        ++count;
    }
    return count;
}

TEST(MessageTable, TextsCarryTheirPlaceholders)
{
    const int expected[] = {1, 0, 2, 1, 0, 0, 1, 0, 0, 0, 1};
    for (int id = 0; id <= 10; ++id) {
        // Stops before placeholders() would build a std::string from a null pointer.
        ASSERT_NE(te::message_table::text(id), nullptr) << id;
        EXPECT_EQ(placeholders(te::message_table::text(id)), expected[id]) << id;
    }
    EXPECT_STREQ(te::message_table::text(3), "Failed to rename.\n%s");
    const std::string invalid_name = te::message_table::text(0);
    // Nine characters with eight blanks between them make the 17 compared here.
    EXPECT_EQ(invalid_name.substr(invalid_name.size() - 17), "\\ / : * ? \" < > |");
}

TEST(MessageTable, IdsWithoutATextGiveNull)
{
    for (int id : {-1, 11, 1000})
        EXPECT_EQ(te::message_table::text(id), nullptr) << id;
    EXPECT_NE(te::message_table::text(10), nullptr) << "asking for missing ids changes nothing";
}

}  // namespace
