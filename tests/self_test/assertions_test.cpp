// The self-tests' checks: which texts they accept, the failure texts they
// throw, the expected-property tables and the fixtures behind them.
#include "self_test/assertions.h"

#include "foundation/date.h"
#include "foundation/string_pool.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "self_test/fixtures.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// The text `check` throws; "" when it returns.
std::string assertions_thrown(const std::function<void()>& check)
{
    // Only te::self_test_failure is turned into text. Another exception type leaves this helper
    // and fails the calling test, so a check that breaks in an unexpected way is not mistaken for
    // a refusal.
    try {
        check();
    } catch (const te::self_test_failure& failure) {
        return failure.what();
    }
    return {};
}

TEST(SelfTestAssertions, TextsCompareIgnoringCaseExceptRegistryValues)
{
    EXPECT_EQ(assertions_thrown([] { te::should_equal("Canon", "canon", "Make"); }), "");
    // Registry texts must come back letter for letter, so the pair that should_equal accepts above
    // is refused here.
    EXPECT_EQ(assertions_thrown([] { te::should_equal_registry_text("Canon", "canon"); }),
              "Test - Persist To Registry: expected 'Canon', got 'canon'");
    EXPECT_EQ(assertions_thrown([] { te::should_equal_registry_text("Canon", "Canon"); }), "");
    // Inequality ignores case as well: "abc" and "ABC" count as the same text, so the check
    // throws. Only a differing letter, as in "abd", lets it return.
    EXPECT_EQ(assertions_thrown([] { te::should_not_equal("abc", "ABC"); }),
              "Test - Hashing different should NOT match: expected 'abc' not to equal 'ABC'");
    EXPECT_EQ(assertions_thrown([] { te::should_not_equal("abc", "abd"); }), "");
}

TEST(SelfTestAssertions, FailureTextsNameTestSubjectAndBothValues)
{
    // With no test name given, the text begins with "Test"; the argument after the two values is
    // the subject that follows the dash.
    EXPECT_EQ(assertions_thrown([] { te::should_equal_int(5, 4, "x"); }), "Test - x: expected '5', got '4'");
    EXPECT_EQ(assertions_thrown([] { te::should_equal_bool(true, false, "s", "n"); }),
              "n - s: expected 'True', got 'False'");
    // The fourth argument replaces "Test" at the front, so the subject comes before the test name
    // in the call but after it in the text.
    EXPECT_EQ(assertions_thrown([] { te::should_equal("a", "b", "subject", "named"); }),
              "named - subject: expected 'a', got 'b'");
}

TEST(SelfTestAssertions, PropertySetsCompareKeyByKey)
{
    // The camera differs only in case and passes, so the first failure comes from the city, which
    // `actual` lacks until it is set further down.
    prop::set expected;
    expected.set_text(prop::camera, str::cache_trimmed("Canon EOS 7D"));
    expected.set_text(prop::city, str::cache_trimmed("Prague"));
    prop::set actual;
    actual.set_text(prop::camera, str::cache_trimmed("CANON eos 7d"));
    EXPECT_EQ(assertions_thrown([&] { te::should_have_properties(expected, actual, "copy"); }),
              "copy - missing City - expected 'Prague', got ''");
    actual.set_text(prop::city, str::cache_trimmed("prague"));
    EXPECT_EQ(assertions_thrown([&] { te::should_have_properties(expected, actual, "copy"); }), "");
    // This check looks at the one key it is given, where should_have_properties goes through the
    // expected set.
    EXPECT_EQ(assertions_thrown([&] { te::should_equal_property(expected, actual, prop::camera); }), "");
}

TEST(SelfTestAssertions, PropertyTablesWantEmptyTextsAbsentAndDatesYearMonthDay)
{
    // The date counts 100-nanosecond ticks from the start of 1601. 12,591,158,400 seconds lead to
    // 1 January 2000, and 400,932,000 more are 4,640 days and 10 hours, which gives 14 September
    // 2012 at 10:00.
    prop::set properties;
    // 14 September 2012, 10:00 UTC.
    properties.set_date(prop::created, te::date_t((12'591'158'400ll + 400'932'000ll) * 10'000'000ll));
    // A date is written without leading zeros, so September is "9" and not "09". The empty text
    // demands that the comment be absent, and a prop::null row closes the table.
    const te::property_expectation absent[] = {{prop::created, u"2012-9-14"}, {prop::comment, u""}, {prop::null, nullptr}};
    EXPECT_EQ(assertions_thrown([&] { te::should_have_property_table(absent, properties); }), "");

    // The same table now fails, which shows that an empty expectation is compared and not skipped.
    properties.set_text(prop::comment, str::cache_trimmed("a note"));
    EXPECT_EQ(assertions_thrown([&] { te::should_have_property_table(absent, properties); }),
              "Test - Comment: expected '', got 'a note'");

    // A date that was not set reads as an empty text in the failure, not as some default day.
    const te::property_expectation missing_date[] = {{prop::created, u"2012-9-14"}, {prop::null, nullptr}};
    EXPECT_EQ(assertions_thrown([&] { te::should_have_property_table(missing_date, prop::set()); }),
              "Test - Created: expected '2012-9-14', got ''");
}

TEST(SelfTestFixtures, DigestsAreTheFipsExamplesInUpperCaseHex)
{
    // The comparison is exact, so lower-case digits would fail here although they stand for the
    // same digest.
    EXPECT_EQ(te::sha1_hex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(te::sha256_hex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(te::sample_paragraph().size(), 839u);
}

TEST(SelfTestFixtures, PhotoMetadataReadsOnlyTheAskedBlocks)
{
    const te::file_path photo(test_support::fixtures_dir() + "/photos/camera.jpg");
    EXPECT_EQ(te::load_photo_metadata(te::metadata_exif, photo).text(prop::camera_manufacturer, false), "Canon");
    // A mask of 0 asks for no block, so the set stays empty although the line above has just read
    // a manufacturer from the same photo.
    EXPECT_EQ(te::load_photo_metadata(0, photo).size(), 0u);
    // A path that does not exist gives an empty set and no exception, even with all blocks asked
    // for.
    EXPECT_EQ(te::load_photo_metadata(te::metadata_all, te::file_path("/no/such/file.jpg")).size(), 0u);
}

TEST(SelfTestFixtures, ScratchFilesAreNewAndGoneAfterDeletion)
{
    // The extension is accepted with or without its dot; the second file shows that a missing dot
    // is added.
    const te::file_path first = te::make_scratch_file(".conf");
    const te::file_path second = te::make_scratch_file("conf");
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first.str()));
    EXPECT_EQ(second.str().substr(second.str().size() - 5), ".conf");
    // The count covers every scratch file on the list and not just these two, so a test that
    // leaves files behind in the same process would make it fail.
    EXPECT_EQ(te::scratch_files().size(), 2u);
    te::delete_scratch_files();
    EXPECT_FALSE(std::filesystem::exists(first.str()));
    EXPECT_FALSE(std::filesystem::exists(second.str()));
    EXPECT_TRUE(te::scratch_files().empty());
}

}  // namespace
