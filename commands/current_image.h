// commands/current_image.h: the picture that is shown, for the commands
// that take it (desktop background, frame capture). User-interface thread.
#pragma once

#include "metadata/image.h"

#include <functional>

namespace te {

class view_state;

// Hands the shown picture to `done`, on the user-interface thread: for an
// open video the frame at the playback position, decoded on an async
// worker (a JPEG of the frame's own size), later; else the shown photo's
// picture as the display holds it, at once. Nothing is handed when nothing
// is shown or the frame cannot be decoded.
void with_current_image(view_state& state, std::function<void(pix::image)> done);

}  // namespace te
