// tests/support/test_clip.h: a small H.264 clip with AAC sound made by
// ffmpeg for the player tests: 160x120 at 30 frames a second, one key frame
// at the start (no scene cuts), a 440 Hz tone at 48 kHz; and a fixture whose
// suite shares one.
#pragma once

#include "support/run_program.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// Writes a clip of `seconds` to `path`; ffmpeg's answer (status 0 when made).
inline program_output make_test_clip(const std::string& path, int seconds)
{
    const std::string d = std::to_string(seconds);
    return run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=160x120:r=30:d=" + d, "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v", "libx264", "-pix_fmt", "yuv420p",
                        "-preset", "veryfast", "-g", "250", "-x264-params", "scenecut=0", "-crf", "35", "-c:a", "aac",
                        "-ac", "2", "-b:a", "32k", "-shortest", path});
}

// A fixture whose test suite shares one clip of `Seconds`, "clip.mp4" in a
// temporary folder of its own: made before the suite's first test (which
// fails when ffmpeg cannot make it), removed after its last.
template <int Seconds>
class clip_suite : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new temp_folder();
        const auto made = make_test_clip(clip_path(), Seconds);
        ASSERT_EQ(made.status, 0) << made.text;
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static const std::string& clip_folder() { return s_folder->path(); }
    static std::string clip_path() { return *s_folder / "clip.mp4"; }

private:
    static inline temp_folder* s_folder = nullptr;
};

}  // namespace test_support
