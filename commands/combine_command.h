// commands/combine_command.h: "Combine to PDF": the selected photos, one
// page each in the order of the selection, in one PDF file named by
// "OutName" (its extension made ".pdf") in the destination folder; a name
// that is no valid file name (a separator, "..") is refused. Each page shows
// its photo as it is seen (EXIF orientation applied). A photo that is not a
// JPEG, or one whose turn cannot move its blocks exactly, is encoded as a
// JPEG at "Quality"; a photo that cannot be
// loaded is recorded as failed; cancel stops before the next photo and the
// pages loaded so far are written. User-interface thread, the loading and
// writing on an async worker.
#pragma once

#include "foundation/file_path.h"

#include <memory>
#include <vector>

namespace te {

class command_i;
class results_i;
class status_i;
class pdf_file;

struct combine_job {
    std::vector<file_path> files;  // the photos, in page order
    file_path output;              // the PDF file
    int quality = 90;              // JPEG quality of pages encoded again
};

// The PDF file `name` (its extension made ".pdf") in `folder`.
file_path combined_name(const std::string& folder, const std::string& name);
// Refuses an output that is no valid path (its name holding a separator)
// with a closing message and writes nothing; else adds a page for each
// photo to `pdf`, reporting each to `results` and
// stopping when `status` is cancelled; then writes `pdf` to the output and
// completes the run ("Failed to save NAME" when the writing failed).
void combine_photos(const combine_job& job, pdf_file& pdf, results_i& results, status_i& status);

std::shared_ptr<command_i> make_combine_command();

}  // namespace te
