// commands/current_image.h: the picture that is shown, for the commands
// that take it (desktop background, frame capture). User-interface thread.
#pragma once

#include "metadata/image.h"

#include <functional>

namespace te {

class view_state;

// Hands the shown picture to `done`, later, on the user-interface thread:
// for an open video the frame the player shows (a JPEG of the frame's
// size, taken on the player's thread), else the focused photo's own picture: a local file's,
// or for an item of an online listing its original as the account's
// provider gives it (fetched into a temporary file, removed again). A
// photo is read on an async worker (what the display holds may still be a
// thumbnail or a placeholder). Nothing is handed when neither is there or
// it cannot be read or fetched.
void with_current_image(view_state& state, std::function<void(pix::image)> done);

}  // namespace te
