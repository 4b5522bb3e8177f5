// shell/media_release_guard.h: held by a command while it changes files
// that the player or the preview thread may have open. While any guard
// lives the frame does not reload the shown search, so a reload never
// reopens a file half-way through its change.
//
// Made on a browsing state, the guard also makes the player and the
// preview thread let go of the shown media (its position remembered) and,
// when it ends, opens the same item again where it stood (playing when it
// played), or closes the display when the file is gone; then the shown
// search is reloaded so that the list shows what the command changed.
// Guards nest; each restores its own item. The count: any thread; the
// browsing state's part: user-interface thread.
#pragma once

#include "foundation/app_context.h"
#include "foundation/no_copy.h"

#include <memory>

namespace te {

class file_item;
class view_state;

class media_release_guard final : public no_copy {
public:
    // Raises the run's live guard count until the guard is destroyed.
    explicit media_release_guard(app_context& context);
    // The same, and when media is open in `state` (which outlives the
    // guard), makes the player let go of it (view_state's
    // release_open_file).
    explicit media_release_guard(view_state& state);
    // Lowers the count; with a browsing state, reopens or closes the item
    // it released (when it is still shown), loads again the shown photos
    // whose files were rewritten and reloads the shown search.
    ~media_release_guard() override;

    // False when the shown file may still be held: the player or the
    // preview thread did not let go of it in time.
    bool released() const { return m_released; }

private:
    std::atomic<std::int32_t>& m_count;
    view_state* m_state = nullptr;
    std::shared_ptr<file_item> m_item;  // the released item; empty when none was open
    bool m_was_playing = false;
    bool m_released = true;
};

}  // namespace te
