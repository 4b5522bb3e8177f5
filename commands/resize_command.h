// commands/resize_command.h: "Resize" (Ctrl+R): scaled copies of the
// selected photos, fitted into a square of "ResizeSize" pixels (larger and
// smaller photos alike), written under their own names into a destination
// folder; the originals stay as they are. A copy that would replace its own
// photo is refused. User-interface thread, the copies on an async worker.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"

#include <memory>
#include <optional>
#include <vector>

namespace te {

class command_i;
class results_i;
class status_i;

struct resize_job {
    std::vector<file_path> files;  // the photos, in order
    folder_path destination;
    int size = 2048;    // the square the copies fit
    int quality = 90;   // JPEG quality of the copies
};

// Writes each photo's copy, reporting each to `results` and stopping when
// `status` is cancelled, then completes the run through `status`. Returns the first copy written; none
// when nothing was.
[[nodiscard]] std::optional<file_path> resize_photos(const resize_job& job, results_i& results, status_i& status);

std::shared_ptr<command_i> make_resize_command();

}  // namespace te
