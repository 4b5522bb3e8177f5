// The outcome of fallible calls: a value, or an errno value with its cause.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(Result, HoldsAValueOrAFailureWithItsCause)
{
    const platform::result<std::string> found = std::string("IMG_1.jpg");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "IMG_1.jpg");
    EXPECT_TRUE(found.error().ok());
    EXPECT_EQ(found.text(), "");

    const auto refused = platform::result<std::string>::failure(EPROTO, "https: example.org: answered status 404");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, EPROTO);
    EXPECT_EQ(refused.text(), "https: example.org: answered status 404");
}

TEST(Result, WithoutATextTheSystemNamesTheError)
{
    const auto missing = platform::result<int>::failure(platform::io_result{ENOENT});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error, ENOENT);
    EXPECT_EQ(missing.text(), "No such file or directory");
}

}  // namespace
