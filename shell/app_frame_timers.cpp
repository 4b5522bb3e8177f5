// shell/app_frame_timers.cpp: the main window's timers, the wait registry's
// events that wake them, and the delayed refresh after a change in a
// watched folder.
#include "shell/app_frame.h"

#include "foundation/error_log.h"
#include "render/logo_window.h"
#include "render/render_window.h"
#include "shell/folder_watch.h"
#include "shell/run_services.h"

#include <QMouseEvent>

namespace te {

namespace {

constexpr char timer_place[] = "void __thiscall app_frame::on_timer(void)";
constexpr char animation_place[] = "void __thiscall view_state::animation_tick(void)";

}  // namespace

void app_frame::wake_timers()
{
    if (!m_opened || m_shut_down)
        return;
    if (!m_timer.isActive())
        m_timer.start();
    if (!m_animation.isActive())
        m_animation.start(m_delegate.animation_period());
    m_logo->wake();
}

bool app_frame::timers_running() const
{
    return m_timer.isActive() || m_animation.isActive();
}

void app_frame::schedule_refresh()
{
    m_refresh_countdown = refresh_delay_ticks;
    wake_timers();
}

bool app_frame::frame_timer_wanted() const
{
    const job_counters& jobs = m_context.jobs;
    return m_refresh_countdown > 0 || jobs.running_jobs.load() > 0 || jobs.indexing_count.load() > 0 ||
           jobs.scanning_items.load() > 0 || m_delegate.timers_wanted();
}

void app_frame::on_timer()
{
    try {
        if (!isVisible()) {
            m_timer.stop();  // showing the window wakes it again
            return;
        }
        m_delegate.timer_tick();
        follow_pointer_wanted();
        if (m_refresh_countdown > 0 && m_context.jobs.media_release_guards == 0 && --m_refresh_countdown == 0)
            m_delegate.reopen();
        if (!m_animation.isActive() && !m_shut_down)
            m_animation.start(m_delegate.animation_period());  // the tick may have aimed a fade
        if (!frame_timer_wanted())
            m_timer.stop();
    } catch (const std::exception& error) {
        log_exception(timer_place, error);
    }
}

void app_frame::follow_pointer_wanted()
{
    const bool wanted = m_delegate.pointer_wanted();
    if (wanted != m_render->pointer_shown()) {
        m_render->set_pointer_shown(wanted);
        m_render->request_frame();
    }
    // A balloon explaining what the hidden pointer rests on goes with it.
    if (!wanted && bubble_shown())
        m_balloon.hide();
}

void app_frame::note_pointer_input(const QEvent& event)
{
    if (event.type() == QEvent::MouseMove) {
        const QPointF place = static_cast<const QMouseEvent&>(event).globalPosition();
        if (place == m_last_pointer)
            return;
        m_last_pointer = place;
    }
    m_delegate.note_pointer_input();
    if (!m_render->pointer_shown())
        follow_pointer_wanted();
}

void app_frame::on_animation_timer()
{
    try {
        m_delegate.animation_tick();
        if (!m_delegate.animating()) {
            m_animation.stop();  // nothing moves: the next event wakes it
            return;
        }
        if (const int period = m_delegate.animation_period(); period != m_animation.interval())
            m_animation.setInterval(period);
    } catch (const std::exception& error) {
        log_exception(animation_place, error);
    }
}

void app_frame::register_wait_handles()
{
    global_events& events = m_context.events;
    platform::task_queue& ui_queue = m_run.ui_queue;
    // Each of them may start work or movement: the timers wake first.
    m_registry.assign({
        {&ui_queue.wake_event(), [this, &ui_queue] { wake_timers(); ui_queue.run(); }},
        {&events.layout, [this] { wake_timers(); m_delegate.update_layout(); }},
        {&events.refresh, [this] { wake_timers(); m_delegate.reopen(); }},
        {&events.summaries, [this] { wake_timers(); m_delegate.summaries_changed(); }},
        {&events.repaint, [this] { wake_timers(); m_delegate.follow_player_state(); m_render->request_frame(); }},
        {&events.navigation, [this] { wake_timers(); m_delegate.refresh_navigation(); }},
        // A video's next frame redraws only its place (the whole window when
        // that is not known).
        {&events.media_frame, [this] { wake_timers(); m_render->request_frame(); }},
    });
}

void app_frame::items_changed(const std::vector<folder_path>& folders, bool folders_changed)
{
    if (!folders_changed)
        return;
    // Where the user is now survives a crash or a kill: the next start opens
    // here. Only these values are written, not every setting.
    if (m_store && m_opened && !m_shut_down)
        save_window_state(/*recents_only=*/true);
    m_watch->watch(folders);
    m_render->setFocus();
}

std::vector<folder_path> app_frame::watched_folders() const
{
    return m_watch->watched();
}

}  // namespace te
