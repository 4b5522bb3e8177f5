// commands/rotate_command.h: "Rotate Clockwise" (]) and "Rotate
// Anticlockwise" ([): each selected photo turned a quarter and written over
// itself through a staged file, a JPEG losslessly (its EXIF orientation and
// sizes corrected), other pictures through the photo edits, their metadata
// kept. Only JPEG, PNG, TIFF and GIF files that are local and writable.
// User-interface thread, the turns on an async worker.
#pragma once

#include "foundation/file_path.h"

#include <memory>
#include <vector>

namespace te {

class command_i;
class results_i;
class status_i;

// Turns each of `files` a quarter (`clockwise` or not) at JPEG `quality`
// where a picture is encoded again, reporting each to `results` and
// stopping when `status` is cancelled, then completes the run.
void rotate_photos(const std::vector<file_path>& files, bool clockwise, int quality, results_i& results,
                   status_i& status);

std::shared_ptr<command_i> make_rotate_command(bool clockwise);

}  // namespace te
