// views/placeholders.h: the pictures that stand in for an item whose own
// picture is not there: an instant-photo frame for photos, a video
// cassette for videos, an audio cassette for sound, a floppy disk for
// everything else (mixed selections, folders, documents). They are PNGs
// compiled into the program (resources/render, drawn by
// resources/make-art). Any thread.
#pragma once

#include "metadata/image.h"

namespace te {

// The placeholder of `kind` (file_kind numbers: 1 photo, 2 video, 3 audio,
// any other number the floppy disk), as an encoded picture; an empty
// picture when the resource is missing.
pix::image load_placeholder_png(int kind);

// The renderer's file name of the placeholder of `kind`.
const char* placeholder_name(int kind);

}  // namespace te
