// tests/commands/update_commands_test.cpp: when the update button shows:
// "Not now" hides it for 7 days, "Test new version" brings it back with
// the next major version at once, and an installing setup never offers it; the offered
// version is "AvailableVersion" for testers too.
#include "commands/update_commands.h"

#include "shell/settings_values.h"
#include "support/versions.h"

#include <gtest/gtest.h>

namespace update_commands_test {

TEST(UpdateOffer, NotNowHidesTheButtonForSevenDaysAndTestNewVersionBringsItBack)
{
    te::settings values;
    values.install_updates = false;
    const std::int64_t today = 155'000;
    EXPECT_FALSE(te::update_offered(values, today)) << "the newest version known is this one";

    values.change_texts([](te::settings::texts& t) { t.available_version = test_support::newer_minor_version(); });
    EXPECT_TRUE(te::update_offered(values, today));
    te::postpone_update(values, today);
    for (const std::int64_t day : {today, today + 6})
        EXPECT_FALSE(te::update_offered(values, day)) << day;
    EXPECT_TRUE(te::update_offered(values, today + 7));

    te::pretend_new_version(values);
    EXPECT_EQ(values.texts_snapshot().available_version, test_support::newer_major_version(1, test_support::current_version_numbers().second));
    EXPECT_TRUE(te::update_offered(values, today)) << "also after Not now";

    values.install_updates = true;
    EXPECT_FALSE(te::update_offered(values, today)) << "updates that install themselves are not offered";
    values.install_updates = false;
    values.is_tester = true;
    values.change_texts([](te::settings::texts& t) { t.available_test_version = test_support::current_version(); });
    EXPECT_TRUE(te::update_offered(values, today)) << "the button offers AvailableVersion, also to testers";
}

}  // namespace update_commands_test
