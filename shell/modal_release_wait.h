// shell/modal_release_wait.h: how the main window waits for the player and
// the preview thread to let go of the shown file: in the program's modal
// loop, so the window keeps painting and the run's queues keep being
// served; a busy pop-up shows when the wait takes longer than a moment,
// and after release_bound_ms the wait gives up (the file is reported
// busy). The exit of the run ends it at once. User-interface thread only.
#pragma once

#include "foundation/app_context.h"
#include "shell/media_playback.h"

class QWidget;

namespace te {

class modal_release_wait final : public release_wait_i {
public:
    // The pop-up appears after this many milliseconds of waiting.
    static constexpr int popup_delay_ms = 300;

    // Waits for `context`'s run over `main_window` (which outlive it; the
    // window may be null).
    modal_release_wait(app_context& context, QWidget* main_window) : m_context(context), m_main_window(main_window) {}
    platform::result<void> wait(platform::event& player_done, platform::event& preview_done) override;

private:
    app_context& m_context;
    QWidget* m_main_window;
};

}  // namespace te
