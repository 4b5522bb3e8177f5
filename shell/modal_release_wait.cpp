// shell/modal_release_wait.cpp: the bounded wait in the modal loop with its
// busy pop-up.
#include "shell/modal_release_wait.h"

#include "platform/event.h"
#include "ui/message_popup.h"
#include "ui/modal_loop.h"

#include <QTimer>

#include <memory>
#include <string>

namespace te {

namespace {

constexpr int busy_icon = 3;
constexpr char busy_text[] = "Waiting for the player to close the media file...";

}  // namespace

// Waits for the two events one after the other, with timers running inside the same loops to show
// the pop-up and to end the wait. The timers and the pop-up are locals, so none of them outlives
// the call.
platform::result<void> modal_release_wait::wait(platform::event& player_done, platform::event& preview_done)
{
    if (m_context.is_closing())
        return platform::result<void>::failure(ECANCELED, "the program is closing");
    bool gave_up = false;
    std::unique_ptr<ui::messge_popup> popup;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        gave_up = true;
        player_done.set();  // ends the loops below; gave_up tells why
        preview_done.set();
    });
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, [&] {
        popup = std::make_unique<ui::messge_popup>(m_context, m_main_window);
        popup->show_busy(busy_icon, busy_text);
    });
    // Started once for both waits: if the player takes most of the limit, the preview gets only
    // the rest.
    bound.start(media_playback::release_bound_ms);
    delay.start(popup_delay_ms);
    ui::run_until_set(player_done, &m_context.events.exit);
    if (!gave_up)
        ui::run_until_set(preview_done, &m_context.events.exit);
    // The timeout set both events itself, so only this flag tells giving up from a real release.
    if (gave_up)
        return platform::result<void>::failure(ETIMEDOUT, "not let go within " + std::to_string(media_playback::release_bound_ms) + " ms");
    // The exit also ends the loops, with the events possibly unset, so it must be ruled out before
    // success.
    if (m_context.is_closing())
        return platform::result<void>::failure(ECANCELED, "the program is closing");
    return platform::result<void>::success();
}

}  // namespace te
