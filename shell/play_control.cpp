// shell/play_control.cpp: play and pause, the slideshow's start, reopening
// and closing the shown media, remembering where it stood, and letting go
// of the open file while a command changes it.
#include "shell/media_playback.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "media/av_player.h"
#include "metadata/file_type.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "platform/event.h"
#include "shell/media_display.h"
#include "shell/media_queues.h"
#include "shell/navigation_state.h"
#include "shell/preview_decoder.h"
#include "shell/selection_state.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_fades.h"
#include "views/view_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace te {

namespace {

// The usage bit of the "Features" word for starting playback.
constexpr std::uint64_t used_play = std::uint64_t{1} << 34;

// Waits for `done` or the exit until `deadline`; true when `done` was set.
bool wait_until(platform::event& done, platform::event& exit_event, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    platform::event* events[] = {&done, &exit_event};
    return platform::wait_any(events, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) == 0;
}

}  // namespace

platform::result<void> blocking_release_wait::wait(platform::event& player_done, platform::event& preview_done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeout);
    if (wait_until(player_done, m_exit, deadline) && wait_until(preview_done, m_exit, deadline))
        return platform::result<void>::success();
    return platform::result<void>::failure(ETIMEDOUT, "not let go within " + std::to_string(m_timeout) + " ms or the run ended");
}

void media_playback::toggle_play()
{
    if (m_media.slideshow() || m_media.plays()) {
        stop_playing();
        return;
    }
    const item_summary& summary = m_selection.summary();
    if (summary.photos + summary.videos + summary.audio > 0) {
        m_options.features.fetch_or(used_play);
        // Wanted before the selection below shows a video or audio item, so
        // that it opens playing.
        m_media.set_play_requested(true);
        std::shared_ptr<drawable_item> chosen;
        for (const auto& file : m_selection.selected().files)
            if (is_media_kind(file->kind))
                chosen = file;
        const int view = m_navigation.shown_view();
        if (!chosen && (view == view_mode::items || view == view_mode::media)) {
            // The focus a navigation put on the first item was never shown:
            // play starts there, not after it.
            const std::shared_ptr<drawable_item>& focus = m_selection.focus();
            chosen = focus && m_selection.focus_unvisited() && !focus->is_folder && is_media_kind(focus->kind)
                         ? focus
                         : m_selection.next_item(focus.get(), /*forward=*/true);
        }
        if (chosen)
            m_selection.select(chosen, /*toggle=*/false, /*extend=*/false);
        m_media.start_slideshow();
        if (m_media.is_open() || (chosen == m_media.shown_item() && shown_media_opening())) {
            if (m_options.auto_play.load() == 0)
                m_options.auto_play = 1;
            m_queues.queue_player([](av_player& player) { player.play(); });
        } else {
            m_options.auto_play = 1;
        }
    }
    m_context.events.repaint.set();
}

void media_playback::stop_playing()
{
    const bool playing = m_media.plays() || shown_media_opening();
    m_media.stop_slideshow();
    if (playing) {
        m_media.set_play_requested(false);
        m_queues.queue_player([](av_player& player) { player.pause(); });
    }
    m_context.events.repaint.set();
}

bool media_playback::shown_media_opening() const
{
    const std::shared_ptr<file_item>& shown = m_media.shown_item();
    return shown && (shown->kind == file_kind::video || shown->kind == file_kind::audio) &&
           !m_media.elements().empty() && !m_media.is_open() && m_media.info().error.empty();
}

void media_playback::restart_media(bool play)
{
    const std::shared_ptr<file_item>& shown = m_media.shown_item();
    if (!shown || (shown->kind != file_kind::video && shown->kind != file_kind::audio) || m_media.elements().empty())
        return;
    post_open(m_media.elements().front(), shown, play);
}

void media_playback::remember_media_position(const std::shared_ptr<file_item>& item)
{
    if (!item || item->path() != m_media.clock().media_path())
        return;
    prop::set changed = item->properties;
    changed.set_int(prop::media_position, static_cast<std::int32_t>(std::trunc(m_media.last_position())));
    item->set_properties(changed);
    m_index.update_item(*item);
    m_context.events.database_maintenance.set();
}

void media_playback::close_media()
{
    if (m_media.is_open())
        remember_media_position(m_media.shown_item());
    m_media.clear_playback();
    m_media.clear_elements();
    m_preview_frame = {};
    m_fades.zoom().release_texture();
    m_media.set_shown_item(nullptr);
    m_queues.queue_player([](av_player& player) { player.close(); });
    close_preview_decoder();
}

bool media_playback::release_open_file()
{
    remember_media_position(m_media.shown_item());
    m_preview_frame = {};
    // Shared with the posted work: a wait that gives up must not leave it
    // setting destroyed events.
    auto player_done = std::make_shared<platform::event>(platform::reset_mode::manual);
    auto preview_done = std::make_shared<platform::event>(platform::reset_mode::manual);
    m_queues.queue_player([player_done](av_player& player) { player.close([player_done] { player_done->set(); }); });
    close_preview_decoder([preview_done] { preview_done->set(); });
    const platform::result<void> released = m_release_wait->wait(*player_done, *preview_done);
    if (!released)
        log_line("The shown media file is still in use: " + file_for_log(m_media.shown_name()));
    m_media.set_video_frame_time(-1.0);
    m_shell.media_state_changed();
    return released.ok();
}

void media_playback::capture_shown_frame(std::function<void(pix::image)> done)
{
    // The capture runs on the player's thread, where the session cannot be
    // swapped under it; the picture comes back through the user-interface
    // queue.
    m_queues.queue_player([&async = m_async, done = std::move(done)](av_player& player) {
        platform::result<pix::image> shot = player.capture_frame();
        pix::image picture = shot ? std::move(*shot) : pix::image{};
        async.queue_ui([done, picture = std::move(picture)] { done(picture); });
    });
}

void media_playback::close_preview_decoder(std::function<void()> done)
{
    m_queues.queue_media_preview([done = std::move(done)](latest_preview::decoder_slot& slot) {
        if (slot)
            slot->close();
        slot.reset();
        if (done)
            done();
    });
}

}  // namespace te
