// Tests of the screen saver inhibitor without a reachable session bus: the
// request fails softly, nothing is held, and the state still follows.
#include "platform/screen_saver_inhibitor.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenSaverInhibitor, WithoutASessionBusReportsFailureAndHoldsNothing)
{
    test_support::scoped_env env;
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tessavorin-test-bus");
    platform::screen_saver_inhibitor inhibitor;
    EXPECT_TRUE(inhibitor.allow(true)) << "already allowed: nothing to do";
    EXPECT_FALSE(inhibitor.allow(false));
    EXPECT_FALSE(inhibitor.allowed());
    EXPECT_FALSE(inhibitor.inhibiting());
    EXPECT_TRUE(inhibitor.allow(false)) << "no second request";
    inhibitor.allow(true);
    EXPECT_TRUE(inhibitor.allowed());
}

}  // namespace
