// commands/convert_command.h: "Convert to Jpeg" (F8): JPEG copies of the
// selected photos ("a.png" and "a.jpeg" become "a.jpg"), and MP4 copies of
// videos and M4A copies of audio files through the MP4 converter, written
// into a destination folder. The JPEG quality is "Quality" under "Convert"
// when limited, else 85; a video's H.264 is encoded at that constant
// quality when limited, else at the converter's average bit rate; the size is limited to "Max" when asked. No copy
// replaces its own source, and two sources with one base name both keep
// their copies. User-interface thread, the copies on an async worker.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class temp_ledger;
}

namespace te {

class command_i;
class results_i;
class status_i;

struct convert_job {
    std::vector<file_path> files;  // photos, videos and audio files, in order
    folder_path destination;
    // "Quality" when limited, else 0: a photo's JPEG quality (0: 85) and a
    // video's constant quality (0: the encoder's fixed average bit rate).
    int quality = 0;
    int limit = 0;    // largest width and height; 0: no limit
    // Lists a video's or audio file's growing copy (the run's ledger,
    // app_context::temp_files); null: not listed.
    platform::temp_ledger* ledger = nullptr;
    bool hardware = false;  // videos decode on the hardware device when one answers
};

// The JPEG quality of a photo's copy for `job`.
int convert_quality(const convert_job& job);
// The name of `source`'s copy in `destination`: ".jpg" for a photo, ".mp4"
// for a video, ".m4a" for audio; none for a file of another kind.
[[nodiscard]] std::optional<file_path> converted_name(const file_path& source, const folder_path& destination);
// Writes each file's copy, reporting each to `results` (a conversion's
// progress to `status`) and stopping when `status` is cancelled, then
// completes the run. Returns
// the first copy written; none when nothing was.
[[nodiscard]] std::optional<file_path> convert_files(const convert_job& job, results_i& results, status_i& status);

// What the dialog says will happen to `files`, one line per kind among
// them: photos become JPEG, videos MP4, audio M4A.
std::vector<std::string> convert_lines(const std::vector<file_path>& files);

std::shared_ptr<command_i> make_convert_command();

}  // namespace te
