// tests/support/test_clip.h: a small H.264 clip with AAC sound made by
// ffmpeg for the player tests: 160x120 at 30 frames a second, one key frame
// at the start (no scene cuts), a 440 Hz tone at 48 kHz.
#pragma once

#include "support/run_program.h"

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

}  // namespace test_support
