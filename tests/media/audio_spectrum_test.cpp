// Tests of the audio spectrum: band levels of silence and tones, the queue
// of analyses by time, the smoothing toward due entries and the bars.
#include "media/audio_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// `frames` stereo frames: a sine of `frequency` Hz at 48 kHz and `amplitude`
// on the left, silence on the right.
std::vector<std::uint8_t> tone(int frames, double frequency, double amplitude)
{
    std::vector<std::uint8_t> pcm(static_cast<std::size_t>(frames) * 4, 0);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 48000));
        pcm[i * 4] = static_cast<std::uint8_t>(s & 0xFF);
        pcm[i * 4 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
    }
    return pcm;
}

TEST(AudioSpectrum, BandEdgesGrowLogarithmically)
{
    const int want[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                        20, 23, 27, 33, 39, 46, 54, 65, 77, 91, 108, 129, 153, 182, 216, 257};
    for (int i = 0; i <= 32; ++i)
        EXPECT_EQ(te::audio_spectrum::band_edge(i), want[i]) << i;
}

TEST(AudioSpectrum, SilenceGivesZerosAndAToneLightsItsBand)
{
    te::audio_spectrum s;
    const auto silent = tone(512, 1000, 0);
    s.analyse(silent.data(), 2048, 192000, 0.0);
    const auto entries = s.entries();
    ASSERT_EQ(entries.size(), 1u);
    for (int v : entries.front().left)
        EXPECT_EQ(v, 0);

    // 3000 Hz at 48 kHz is bin 32 of 512: band 20 (bins 33..38) or 19 (27..32).
    const auto loud = tone(512, 3000, 30000);
    std::array<std::int16_t, 512> left{};
    for (int i = 0; i < 512; ++i)
        left[i] = static_cast<std::int16_t>(loud[i * 4] | loud[i * 4 + 1] << 8);
    const auto levels = te::audio_spectrum::band_levels(left);
    EXPECT_GT(levels[19], 300);
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[31], 0);
}

TEST(AudioSpectrum, ShortTailsAddNothingAndBlocksAreStampedInTurn)
{
    te::audio_spectrum s;
    const auto pcm = tone(2048, 440, 1000);
    s.analyse(pcm.data(), 2047, 192000, 1.0);
    EXPECT_TRUE(s.entries().empty());
    s.analyse(pcm.data(), 2048 * 3 + 100, 192000, 1.0);
    const auto entries = s.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_DOUBLE_EQ(entries[1].time, 1.0 + 2048.0 / 192000);
    EXPECT_DOUBLE_EQ(entries[2].time, 1.0 + 2 * 2048.0 / 192000);
}

TEST(AudioSpectrum, EqualTimesShowTheNewestFirst)
{
    te::audio_spectrum s;
    const auto quiet = tone(512, 3000, 0);
    const auto loud = tone(512, 3000, 30000);
    s.analyse(quiet.data(), 2048, 192000, 2.0);
    s.analyse(loud.data(), 2048, 192000, 2.0);
    s.analyse(quiet.data(), 2048, 192000, 1.0);
    const auto entries = s.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_DOUBLE_EQ(entries[0].time, 1.0);
    EXPECT_GT(entries[1].left[19], 0);  // the later analysis of 2.0 comes first
    EXPECT_EQ(entries[2].left[19], 0);
}

TEST(AudioSpectrum, LevelsMoveAQuarterTowardDueEntriesAndDecayWithoutThem)
{
    te::audio_spectrum s;
    const auto loud = tone(512, 3000, 30000);
    s.analyse(loud.data(), 2048, 192000, 5.0);
    const int target = s.entries().front().left[19];
    EXPECT_FALSE(s.update(4.9));  // not due yet: nothing changes
    EXPECT_EQ(s.levels()[19], 0);
    EXPECT_TRUE(s.update(5.0));
    EXPECT_EQ(s.levels()[19], target / 4);
    EXPECT_TRUE(s.entries().empty());
    EXPECT_TRUE(s.update(6.0));  // no entries: toward silence
    EXPECT_EQ(s.levels()[19], target / 4 * 3 / 4);
    for (int i = 0; i < 40; ++i)
        (void)s.update(6.0);
    EXPECT_FALSE(s.update(6.0));
    EXPECT_EQ(s.levels()[19], 0);
}

struct painter final : te::spectrum_painter_i {
    std::vector<pix::recti> shadows;
    std::vector<pix::recti> bars;
    bool shadow_after_bar = false;
    void draw_shadow(const pix::recti& r, int, int) override
    {
        shadow_after_bar = shadow_after_bar || !bars.empty();
        shadows.push_back(r);
    }
    void draw_shaded_rect(const pix::recti& r, const te::bar_color&) override { bars.push_back(r); }
};

TEST(AudioSpectrum, BarsStepByWidthAndFlatBarsGetNoShadow)
{
    te::audio_spectrum s;
    painter narrow;
    s.draw(narrow, {0, 0, 60, 100}, 255);
    ASSERT_EQ(narrow.bars.size(), 32u);
    EXPECT_TRUE(narrow.shadows.empty());  // every bar is flat
    // Step 3: 99 pixels overhang the 60 evenly: x0 = -19.5, bar 0 centred at -16.5.
    EXPECT_EQ(narrow.bars[1].left - narrow.bars[0].left, 3);

    const auto loud = tone(512, 3000, 30000);
    s.analyse(loud.data(), 2048, 192000, 0.0);
    (void)s.update(0.0);
    painter wide;
    s.draw(wide, {0, 0, 1000, 400}, 255);
    EXPECT_EQ(wide.bars[1].left - wide.bars[0].left, 16);  // capped at 16
    EXPECT_FALSE(wide.shadows.empty());
    EXPECT_LT(wide.shadows.size(), 32u);
    EXPECT_FALSE(wide.shadow_after_bar);  // every shadow lies beneath every bar
}

}  // namespace
