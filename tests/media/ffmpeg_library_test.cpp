// Tests of media/ffmpeg_library.h: FFmpeg's libraries opened on first use.
#include "media/ffmpeg_library.h"

#include "foundation/error_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FfmpegLibrary, LoadsEachLibraryByTheMajorVersionOfItsHeaders)
{
    struct expected {
        te::ff::library lib;
        std::string soname;
    };
    const expected cases[] = {
        {te::ff::library::avutil, "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)},
        {te::ff::library::swscale, "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR)},
        {te::ff::library::swresample, "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR)},
        {te::ff::library::avcodec, "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR)},
        {te::ff::library::avformat, "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)},
    };
    for (const expected& c : cases) {
        EXPECT_EQ(te::ff::soname(c.lib), c.soname);
        EXPECT_TRUE(te::ff::load(c.lib)) << c.soname;
    }
    EXPECT_TRUE(te::ff::load_all());
    EXPECT_EQ(te::ff::load_error(), "");
    // A resolved function is the library's own.
    EXPECT_EQ(te::ff::av_get_pix_fmt_name(AV_PIX_FMT_BGRA), std::string("bgra"));
}

TEST(FfmpegLibrary, LoadingRoutesFfmpegsLogIntoTheProgramsLog)
{
    // No file is opened: loading alone takes FFmpeg's messages off the
    // terminal, so a library that logs while it starts writes nothing there.
    ASSERT_TRUE(te::ff::load(te::ff::library::avutil));
    testing::internal::CaptureStderr();
    te::ff::av_log(nullptr, AV_LOG_WARNING, "a loader test warning\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(te::log_stream().text().find("FFmpeg: a loader test warning"), std::string::npos);
}

}  // namespace
