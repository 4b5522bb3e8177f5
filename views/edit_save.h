// views/edit_save.h: writing the photo editor's work to disk, as a job that
// runs on a worker thread and touches only its own copies.
//
// A save with picture changes renders the edited picture into a new hidden
// file made exclusively in the destination's own folder, puts the metadata
// into it, and flushes it. When the destination is the source itself and
// backups are wanted, the untouched source is first copied (synced) to its
// backup name "NAME.original.EXT", unless a backup is there already (the
// oldest state is kept). Only then is the new file renamed over the
// destination in one step. Any failure removes the new file (and a backup
// made by this save), so the destination is either its old or its new
// file, never gone. A save of metadata alone never renders and never makes
// a backup; "save as" copies the source to the destination the same way
// first, so the metadata lands in the copy only. All writes go through the
// given write_fs_i. Any thread; one call per save.
#pragma once

#include "foundation/file_path.h"
#include "media/geometry.h"
#include "media/image_edits.h"
#include "metadata/metadata_edits.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <string>

namespace te {

struct save_request {
    file_path source;          // the edited file
    file_path destination;     // the source itself, or a new name
    prop::metadata_edits metadata;
    pix::image_edits edits;
    bool has_picture = false;  // a photo is loaded (picture changes apply)
    pix::sizei picture_size;
    int shown = 1;  // the EXIF orientation the picture is seen with
    bool create_originals = true;  // "CreateOriginals"
    int quality = 90;              // "Quality", for JPEG
};

// True when the save renders the picture (a photo with changes).
bool renders_picture(const save_request& request);

// Runs the save of `request`; a failure says why, for the user.
[[nodiscard]] platform::result<void> run_save(const save_request& request,
                                              platform::write_fs_i& fs = platform::system_write_fs());

// The backup name of `source`: its folder, its name without the extension,
// ".original" and its extension ("photo.png" -> "photo.original.png").
file_path backup_path_of(const file_path& source);

// The extension of `path`'s name from its last '.', with the dot; empty
// when it has none (a leading dot starts no extension).
std::string extension_of(const file_path& path);

// True when the encoders can write `path`'s type (by its extension).
bool can_take_picture_edits(const file_path& path);

// `source` with the extension ".jpg"; when a file has that name already,
// the first free numbered name ("photo (2).jpg", ...), so that no other
// file is replaced.
file_path jpeg_beside(const file_path& source);

}  // namespace te
