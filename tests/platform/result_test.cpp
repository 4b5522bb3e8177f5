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
    // A result that holds a value can still be asked for its error: the error is then ok and the
    // text empty, so neither call needs a check of the result first.
    EXPECT_TRUE(found.error().ok());
    EXPECT_EQ(found.text(), "");

    const auto refused = platform::result<std::string>::failure(EPROTO, "https: example.org: answered status 404");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, EPROTO);
    EXPECT_EQ(refused.text(), "https: example.org: answered status 404");
}

TEST(Result, WithoutATextTheSystemNamesTheError)
{
    // Built from a bare errno value, the failure carries no text of its own, and text() falls back
    // on the system's message for that value. The wording expected here is the untranslated one.
    const auto missing = platform::result<int>::failure(platform::io_result{ENOENT});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error, ENOENT);
    EXPECT_EQ(missing.text(), "No such file or directory");
}

TEST(Result, WithoutAValueTellsSuccessOrTheFailureWithItsCause)
{
    // An io_result converts straight into a result without a value, whether it is a success or, as
    // with ENOSPC below, a failure.
    const platform::result<void> done = platform::io_result::success();
    EXPECT_TRUE(done);
    EXPECT_EQ(done.text(), "");

    const platform::result<void> full = platform::io_result{ENOSPC};
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().error, ENOSPC);
    EXPECT_EQ(full.text(), "No space left on device");

    const auto named = platform::result<void>::failure(EINVAL, "The name \"a/b\" is not valid.");
    ASSERT_FALSE(named);
    EXPECT_EQ(named.text(), "The name \"a/b\" is not valid.");
}

TEST(Result, AFailureHandedOnKeepsItsErrorAndText)
{
    const auto refused = platform::result<void>::failure(EACCES, "photo.jpg is readonly.");
    // failure() also takes a failed result of another value type and carries over both errno value
    // and text, here from void to int and then back to void.
    const auto passed = platform::result<int>::failure(refused);
    ASSERT_FALSE(passed);
    EXPECT_EQ(passed.error().error, EACCES);
    EXPECT_EQ(passed.text(), "photo.jpg is readonly.");

    const auto back = platform::result<void>::failure(passed);
    EXPECT_EQ(back.error().error, EACCES);
    EXPECT_EQ(back.text(), "photo.jpg is readonly.");
}

}  // namespace
