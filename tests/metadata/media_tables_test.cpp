// tests/metadata/media_tables_test.cpp: the codec, format-tag and genre
// tables answer with the first matching row and the published spellings.
#include "metadata/byte_source.h"
#include "metadata/media_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up codec codes, genre numbers and channel counts in prop::media_tables and compares the
// names with fixed spellings. The codec lookups return a null pointer when no row matches; or_none
// turns that into "(none)", so that a miss can be compared as text like a hit. The tests share no
// state, and each lookup depends on its arguments alone.
std::string or_none(const char* name) { return name ? name : "(none)"; }

}  // namespace

TEST(MediaTables, FirstRowWinsForSharedCodes)
{
    const std::pair<const char*, const char*> video[] = {
        {"H263", "h263"}, {"MJPG", "mjpeg"}, {"MJLS", "jpegls"}, {"mpg2", "mpeg1video"},
        {"avc1", "h264"}, {"XVID", "mpeg4"}, {"dvc ", "dvvideo"}, {"ABCD", "(none)"},
    };
    for (const auto& [code, name] : video) {
        SCOPED_TRACE(code);
        // Copies the code into a five-character array, the same type as a literal such as "fl32"
        // passed directly below. Each code must therefore have four characters, which is why "dvc
        // " keeps its blank.
        const char c[5] = {code[0], code[1], code[2], code[3], 0};
        EXPECT_EQ(or_none(prop::media_tables::video_codec(te::fourcc(c))), name);
    }
    // Video codes can also be small plain numbers that spell no text, so these are passed as
    // integers.
    EXPECT_EQ(or_none(prop::media_tables::video_codec(0x00000004)), "mpeg4");
    EXPECT_EQ(or_none(prop::media_tables::video_codec(0x00000001)), "msrle");

    // The bytes are 'm', 's', 0x00, 0x55, which cannot be written as a four-letter text.
    EXPECT_EQ(or_none(prop::media_tables::mp4_audio_codec(0x6D730055)), "mp3");
    EXPECT_EQ(or_none(prop::media_tables::mp4_audio_codec(te::fourcc("fl32"))), "pcm_f32be");
    EXPECT_EQ(or_none(prop::media_tables::mp4_audio_codec(te::fourcc("sowt"))), "pcm_s16le");
    EXPECT_EQ(or_none(prop::media_tables::wave_codec(0x0003)), "pcm_f32le");
    EXPECT_EQ(or_none(prop::media_tables::wave_codec(0x0011)), "adpcm_ima_wav");
    EXPECT_EQ(or_none(prop::media_tables::wave_codec(0x2048)), "sonic");
    EXPECT_EQ(or_none(prop::media_tables::wave_codec(0xFFFE)), "(none)");
}

TEST(MediaTables, GenresKeepThePublishedListAndClamp)
{
    // Numbers below 0 are clamped to the first genre, while 126 and above give "Unknown"; 125 is
    // the last named one here. Spellings such as "Psychadelic" and "Bebob" are compared exactly,
    // so correcting them in the table fails this test.
    const std::pair<int, const char*> genres[] = {
        {-5, "Blues"}, {0, "Blues"}, {17, "Rock"}, {40, "AlternRock"}, {67, "Psychadelic"}, {79, "Hard Rock"},
        {80, "Folk"}, {85, "Bebob"}, {123, "A capella"}, {125, "Dance Hall"}, {126, "Unknown"}, {9999, "Unknown"},
    };
    for (const auto& [index, name] : genres) {
        SCOPED_TRACE(index);
        EXPECT_STREQ(prop::media_tables::genre(index), name);
    }
}

TEST(MediaTables, AudioFormatAndCodeTexts)
{
    EXPECT_EQ(prop::media_tables::audio_format("16bit", 2), "16bit stereo");
    // The blank belongs to the channel word: it stays when the sample text is empty, and is absent
    // for 7 channels, which have no word.
    EXPECT_EQ(prop::media_tables::audio_format("", 1), " mono");
    EXPECT_EQ(prop::media_tables::audio_format("32bit", 8), "32bit 7.1 surround");
    EXPECT_EQ(prop::media_tables::audio_format("8bit", 7), "8bit");
    EXPECT_EQ(prop::media_tables::code_text(te::fourcc("abcd")), "abcd");
    EXPECT_EQ(prop::media_tables::code_text(0), "");
}
