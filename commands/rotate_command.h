// commands/rotate_command.h: "Rotate Clockwise" (]) and "Rotate
// Anticlockwise" ([): each selected photo turned a quarter and written over
// itself through a staged file. A turn is what the user sees: it is
// composed with the photo's EXIF orientation. A JPEG keeps every pixel (its
// blocks moved where they move exactly, else only its orientation tag
// changed; media/codecs.h), other pictures through the photo edits, their metadata
// kept. Only JPEG, PNG, TIFF and GIF files that are local and writable.
// User-interface thread, the turns on an async worker.
#pragma once

#include "foundation/file_path.h"
#include "media/image_edits.h"

#include <memory>
#include <vector>

namespace pix {
class image;
}
namespace prop {
class set;
}

namespace te {

class command_i;
class results_i;
class status_i;

// The edits that turn `picture` (as stored, with `properties` as loaded) a
// quarter from how it is seen: the whole picture's corners in the order its
// EXIF orientation shows them, turned one place.
pix::image_edits quarter_turn(const pix::image& picture, const prop::set& properties, bool clockwise);

// Turns each of `files` a quarter (`clockwise` or not) at JPEG `quality`
// where a picture is encoded again, reporting each to `results` and
// stopping when `status` is cancelled, then completes the run.
void rotate_photos(const std::vector<file_path>& files, bool clockwise, int quality, results_i& results,
                   status_i& status);

std::shared_ptr<command_i> make_rotate_command(bool clockwise);

}  // namespace te
