// Tests of the choices made for Mesa before the first GL context exists.
#include "platform/software_rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The writer of Mesa's shader cache runs at nice 19 and a closed program
// ends only once that thread has: the program leaves the cache off, unless
// the user's environment chose otherwise.
TEST(LeaveShaderCacheOff, TurnsTheCacheOffUnlessTheEnvironmentChose)
{
    const char* const name = "MESA_SHADER_CACHE_DISABLE";
    const char* const before = std::getenv(name);
    const std::string kept = before ? before : "";
    unsetenv(name);
    platform::leave_shader_cache_off();
    EXPECT_STREQ(std::getenv(name), "true");
    setenv(name, "false", 1);
    platform::leave_shader_cache_off();
    EXPECT_STREQ(std::getenv(name), "false") << "the user's choice stays";
    if (before)
        setenv(name, kept.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace
