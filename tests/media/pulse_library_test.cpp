// Tests of media/pulse_library.h: libpulse opened on first use, its
// functions the library's own.
#include "media/pulse_library.h"

#include <gtest/gtest.h>

namespace {

TEST(PulseLibrary, LoadsLibpulseAndCallsItsOwnFunctions)
{
    ASSERT_TRUE(te::pulse::load()) << te::pulse::load_error();
    EXPECT_EQ(te::pulse::load_error(), "");
    // No sound server is needed: the conversion is the library's arithmetic.
    const pa_sample_spec cd{PA_SAMPLE_S16LE, 44100, 2};
    EXPECT_EQ(te::pulse::pa_usec_to_bytes(1'000'000, &cd), 176'400u);
}

}  // namespace
