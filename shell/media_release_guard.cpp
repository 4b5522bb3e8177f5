// shell/media_release_guard.cpp: releasing the shown media around a
// command and opening it again afterwards.
#include "shell/media_release_guard.h"

#include "catalogue/file_item.h"
#include "foundation/error_log.h"
#include "platform/file_system.h"
#include "shell/view_state.h"

namespace te {

media_release_guard::media_release_guard(app_context& context) : m_count(context.jobs.media_release_guards)
{
    ++m_count;
}

media_release_guard::media_release_guard(view_state& state)
    : m_count(state.context().jobs.media_release_guards), m_state(&state)
{
    ++m_count;
    media_display& media = state.media();
    if (!media.is_open())
        return;
    m_item = media.shown_item();
    m_was_playing = media.clock().state == av_clock::state_playing;
    m_released = state.playback().release_open_file();
}

media_release_guard::~media_release_guard()
{
    --m_count;
    if (!m_state)
        return;
    try {
        if (m_item && m_item == m_state->media().shown_item()) {
            const std::string path = m_item->path().str();
            if (!path.empty() && platform::file_exists(path))
                m_state->playback().restart_media(m_was_playing);
            else
                m_state->playback().close_media();
        }
        // The shown photos a command rewrote are loaded at once, not after
        // the list is read again.
        m_state->playback().reload_rewritten_pictures();
        m_state->navigation().reopen();
    } catch (const std::exception& error) {
        log_exception("te::media_release_guard::~media_release_guard(void)", error);
    }
}

}  // namespace te
