// Tests of the colour controls: the tone curve's control values for each
// control, the spline through them, and the per-pixel adjustment.
#include "media/color_adjust.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

struct curve_case {
    const char* name;
    double brightness, contrast, darks, midtones, lights, saturation, vibrance;
    double y_dark, y_mid, y_light;  // the curve at 0.2, 0.5 and 0.8
    double saturation_entry, vibrance_entry;
};

const curve_case curve_cases[] = {
    {"Neutral", 0, 0, 0, 0, 0, 0, 0, 0.2, 0.5, 0.8, 1, 0},
    {"BrightnessLiftsEachPoint", 0.3, 0, 0, 0, 0, 0, 0, 0.3, 0.6, 0.9, 1, 0},
    {"PositiveContrastSpreads", 0, 0.5, 0, 0, 0, 0, 0, 0.1, 0.5, 0.9, 1, 0},
    {"NegativeContrastNarrows", 0, -0.5, 0, 0, 0, 0, 0, 0.275, 0.5, 0.725, 1, 0},
    {"DarksClampAtZero", 0, 0, -3, 0, 0, 0, 0, 0, 0.5, 0.8, 1, 0},
    {"LightsClampAtOne", 0, 0, 0, 0, 5, 0, 0, 0.2, 0.5, 1, 1, 0},
    {"MidtonesMoveTheMiddle", 0, 0, 0, 1, 0, 0, 0, 0.2, 0.6, 0.8, 1, 0},
    {"SaturationAndVibranceEntries", 0, 0, 0, 0, 0, -0.25, 0.3, 0.2, 0.5, 0.8, 0.75, 0.3},
};

class ToneCurve : public testing::TestWithParam<curve_case> {};

// The curve sampled at the whole index nearest to x.
double curve_at(const pix::tone_table& t, double x)
{
    return t[static_cast<std::size_t>(std::lround(x * 4096))];
}

TEST_P(ToneCurve, PassesThroughItsControlValues)
{
    const curve_case& c = GetParam();
    pix::tone_table t{};
    pix::build_tone_curve(c.brightness, c.contrast, c.darks, c.midtones, c.lights, c.saturation, c.vibrance, t);
    // 0.2 and 0.8 fall between samples: allow the curve's slope over a
    // fraction of a step.
    EXPECT_NEAR(curve_at(t, 0.2), c.y_dark, 1e-3);
    EXPECT_NEAR(curve_at(t, 0.5), c.y_mid, 1e-6);
    EXPECT_NEAR(curve_at(t, 0.8), c.y_light, 1e-3);
    EXPECT_NEAR(t[0], 0, 1e-7);
    EXPECT_FLOAT_EQ(static_cast<float>(t[pix::saturation_entry]), static_cast<float>(c.saturation_entry));
    EXPECT_FLOAT_EQ(static_cast<float>(t[pix::vibrance_entry]), static_cast<float>(c.vibrance_entry));
    for (std::size_t i = 0; i < pix::tone_steps; ++i)
        ASSERT_EQ(t[i], static_cast<double>(static_cast<float>(t[i]))) << "entry " << i << " is not single precision";
}

INSTANTIATE_TEST_SUITE_P(Controls, ToneCurve, testing::ValuesIn(curve_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToneCurve, NeutralControlsGiveTheIdentity)
{
    pix::tone_table t{};
    pix::build_tone_curve(0, 0, 0, 0, 0, 0, 0, t);
    for (std::size_t i = 0; i < pix::tone_steps; ++i)
        ASSERT_NEAR(t[i], static_cast<double>(i) / 4096, 1e-6) << i;
}

TEST(SplineInterpolator, IsNaturalAndPassesThroughUnsortedPoints)
{
    pix::spline_interpolator spline({{1, 1}, {0, 0}, {0.5, 0.8}, {0.25, 0.3}});
    EXPECT_NEAR(spline.value(0), 0, 1e-12);
    EXPECT_NEAR(spline.value(0.25), 0.3, 1e-12);
    EXPECT_NEAR(spline.value(0.5), 0.8, 1e-12);
    EXPECT_NEAR(spline.value(1), 1, 1e-12);
    // Between the points the curve is smooth: the left and right slopes at
    // an inner point agree.
    const double h = 1e-6;
    EXPECT_NEAR((spline.value(0.5) - spline.value(0.5 - h)) / h, (spline.value(0.5 + h) - spline.value(0.5)) / h,
                1e-3);
}

// One pixel (b, g, r, a) through the table of the controls.
std::array<int, 4> adjusted(std::array<std::uint8_t, 4> bgra, double brightness, double saturation, double vibrance)
{
    pix::tone_table t{};
    pix::build_tone_curve(brightness, 0, 0, 0, 0, saturation, vibrance, t);
    const pix::surface in = test_pictures::filled(1, 1, bgra, true);
    pix::surface out;
    EXPECT_TRUE(out.allocate(1, 1, true));
    pix::adjust_colors(t, in, out.pixels.data(), out.stride);
    return test_pictures::pixel(out, 0, 0);
}

TEST(AdjustColors, NeutralTableKeepsEveryColourWithinTwo)
{
    for (const std::array<std::uint8_t, 4> c :
         {std::array<std::uint8_t, 4>{0, 0, 0, 255}, {255, 255, 255, 255}, {30, 140, 220, 255}, {250, 10, 90, 7},
          {0, 255, 0, 128}, {128, 128, 128, 0}}) {
        const auto out = adjusted(c, 0, 0, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(out[i] - c[i]), 2) << "channel " << i << " of " << int(c[0]) << "," << int(c[1]) << ","
                                                   << int(c[2]);
        EXPECT_EQ(out[3], c[3]) << "alpha is copied";
    }
}

TEST(AdjustColors, NoSaturationMakesGrey)
{
    const auto out = adjusted({30, 140, 220, 255}, 0, -1, 0);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[1], out[2]);
}

TEST(AdjustColors, GreyChangesOnlyThroughTheCurve)
{
    const std::array<std::uint8_t, 4> grey{100, 100, 100, 255};
    const auto plain = adjusted(grey, 0.3, 0, 0);
    EXPECT_GT(plain[0], 100) << "brightness lifts grey";
    EXPECT_EQ(adjusted(grey, 0.3, 1.5, 0), plain);
    EXPECT_EQ(adjusted(grey, 0.3, 0, 1), plain);
}

TEST(AdjustColors, VibranceLiftsColoursFarFromTheReferenceHue)
{
    // Blue lies far from the reference chroma, so vibrance saturates it:
    // its blue rises or its red and green fall.
    const auto plain = adjusted({200, 90, 60, 255}, 0, 0, 0);
    const auto vivid = adjusted({200, 90, 60, 255}, 0, 0, 0.8);
    EXPECT_GT(vivid[0] - vivid[2], plain[0] - plain[2]);
}

TEST(ClampPack, ClampsEachChannelIntoItsByte)
{
    const std::uint32_t v = pix::clamp_pack(-5, 300, 128, 255);
    EXPECT_EQ(v, 0xFF80FF00u);
    EXPECT_EQ(pix::clamp_pack(1, 2, 3, 4), 0x04030201u);
}

}  // namespace
