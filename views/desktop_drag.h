// views/desktop_drag.h: handing a drag of files to the desktop. Qt's drag
// runs its own event loop until the drop and swallows the button release
// that ends it, so afterwards a left-button release is posted to the
// window the drag started from: the render window then ends the tool that
// held the pointer, as after any press. User-interface thread only.
#pragma once

#include <memory>

class QMimeData;
class QWidget;

namespace te {

// Drags `data` out of `source` offering `effects` (drop-effect bits) and
// returns the effect the target took (drop_none when cancelled or dropped
// nowhere); then posts the release to `source`.
int run_desktop_drag(QWidget& source, std::unique_ptr<QMimeData> data, int effects);

// Posts a left-button release at the pointer's position to `window`.
void post_button_release(QWidget& window);

}  // namespace te
