// shell/media_ticks.cpp: the media display over time: the animation tick,
// the 125 ms timer (slideshow and the end of playback), video frames and
// drawing.
#include "shell/media_playback.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "foundation/app_context.h"
#include "media/av_player.h"
#include "render/canvas.h"
#include "render/media_canvas.h"
#include "shell/media_display.h"
#include "shell/media_queues.h"
#include "shell/navigation_state.h"
#include "shell/selection_state.h"
#include "shell/settings_values.h"
#include "shell/view_fades.h"
#include "shell/window_status.h"
#include "views/view_host.h"

#include <algorithm>

namespace te {

namespace {

constexpr int idle_period = 100;        // ms between animation ticks while nothing moves
constexpr int most_ticks = 120;         // a second, while a video plays
constexpr int ticks_per_second = 8;     // of the 125 ms timer
constexpr int dimmed = 200;             // the dim fade while a dialog is up
constexpr int controls_shown = 255;
// Timer ticks (0.5 s) playback waits at its end for the last video frame to
// be drawn before it ends without.
constexpr int end_draw_ticks = 4;

}  // namespace

int animation_rate(int hz)
{
    int rate = hz > 0 ? hz : 30;
    if (rate > 30)
        rate /= 2;
    return std::clamp(rate, 20, 30);
}

int animation_period_ms(int hz)
{
    return 1000 / animation_rate(hz);
}

int playback_period_ms(int hz, double frame_rate)
{
    const int period = animation_period_ms(hz);
    if (!(frame_rate > 0))
        return period;
    // Rounded down so that two ticks fit in a frame; up so that no more
    // than most_ticks come a second.
    const int half_frame = static_cast<int>(std::min(500.0 / frame_rate, static_cast<double>(period)));
    const int shortest = (1000 + most_ticks - 1) / most_ticks;
    return std::max(half_frame, shortest);
}

bool media_playback::animation_tick(int hz)
{
    bool moved = m_fades.step();
    for (const auto& element : m_media.elements())
        moved |= element->step();
    const bool animate = m_context.animate.load(std::memory_order_relaxed);
    for (const auto& folder : m_selection.items().folders)
        moved |= folder->step_animation(animate);
    for (const auto& file : m_selection.items().files)
        moved |= file->step_animation(animate);

    const int state = m_media.clock().state;
    const bool playing = m_media.plays();
    const bool paused_video =
        m_media.info().has_video && (state == av_clock::state_paused || state == av_clock::state_paused_other);
    bool spectrum_changed = false;
    bool frame_due = false;
    if (playing || paused_video)
        m_media.player().update(spectrum_changed, frame_due);
    if (spectrum_changed || moved)
        m_context.events.repaint.set();
    else if (frame_due)
        m_context.events.media_frame.set();
    const bool playing_video = playing && m_media.info().has_video;
    m_fades.set_period(playing_video ? playback_period_ms(hz, m_media.info().frame_rate)
                       : moved || playing ? animation_period_ms(hz)
                                          : idle_period);
    return moved || playing;
}

void media_playback::timer_tick()
{
    m_window.count_idle_tick();
    av_clock& clock = m_media.clock();
    clock.volume = clock.hold.load() || clock.muted.load() ? 0 : m_options.volume.load();
    if (m_media.is_open())
        m_media.set_last_position(clock.time());
    if (m_media.slideshow() || clock.state == av_clock::state_playing)
        slideshow_tick();
    for (const auto& element : m_media.elements())
        element->request_scaled_picture(m_services);
    const int dim = m_window.main_window_disabled() ? dimmed : 0;
    const int controls = controls_visible() ? controls_shown : 0;
    // While nothing animates an aim jumps and no animation tick follows
    // to draw it: the window is drawn anew here.
    const bool changed =
        m_fades.get(view_fade::dim).target != dim || m_fades.get(view_fade::controls).target != controls;
    m_fades.aim(view_fade::dim, dim);
    m_fades.aim(view_fade::controls, controls);
    if (changed)
        m_context.events.repaint.set();
}

bool media_playback::wants_timer() const
{
    if (m_media.slideshow() || m_media.plays())
        return true;
    for (const auto& element : m_media.elements())
        if (element->wants_scaled_request())
            return true;
    return false;
}

bool media_playback::controls_visible() const
{
    if (m_window.idle_ticks() < controls_idle_ticks || m_context.jobs.interaction_depth.load() > 0)
        return true;
    if (m_media.shown_item() && m_media.shown_item()->kind == file_kind::audio)
        return true;
    return m_window.main_window_disabled();
}

void media_playback::slideshow_tick()
{
    const std::int32_t limit = m_options.slideshow_delay.load() * ticks_per_second;
    const std::shared_ptr<file_item>& shown = m_media.shown_item();
    const bool photo = shown && shown->kind == file_kind::photo;
    if (photo) {
        m_media.count_slideshow_tick();
        m_context.events.repaint.set();
    }
    const av_clock& clock = m_media.clock();
    const av_media_info& info = m_media.info();
    // A decoder slower than the clip leaves the clock at the end before the
    // picture: playback ends once the last frame is on screen. The player's
    // thread plays a clip from the moment it opens it, and the clip's end
    // comes here only with the open's reply: until then nothing has ended.
    const bool past_end = clock.state == av_clock::state_playing && m_media.is_open() && clock.time() >= info.end &&
                          shown && !photo && clock.media_path() == shown->path();
    if (!past_end)
        m_undrawn_end_ticks = 0;
    if (past_end && last_frame_shown()) {
        m_undrawn_end_ticks = 0;
        m_queues.queue_player([start = info.start](av_player& player) { player.pause_at(start); });
    } else if (!photo || m_media.slideshow_ticks() <= limit) {
        return;
    }
    advance();
}

bool media_playback::last_frame_shown()
{
    if (!m_media.info().has_video)
        return true;
    av_player_i& player = m_media.player();
    if (!player.shows_last_frame()) {
        m_undrawn_end_ticks = 0;
        return false;
    }
    if (m_media.video_frame_time() == player.frame_time())
        return true;
    return ++m_undrawn_end_ticks > end_draw_ticks;
}

void media_playback::advance()
{
    const item_summary& summary = m_selection.summary();
    const int view = m_navigation.shown_view();
    const bool may_advance = m_context.jobs.command_depth.load() == 0 && m_media.shown_item() &&
                             (view == view_mode::items || view == view_mode::media) &&
                             summary.photos + summary.videos + summary.audio > 0;
    if (!may_advance) {
        m_media.stop_slideshow();
    } else {
        switch (m_options.auto_play.load()) {
        case 1:
            // The step wraps round the list: the shown item alone comes back
            // to itself, which would leave the slideshow running over a
            // paused video; that is the end of the slideshow.
            if (auto next = m_selection.next_item(m_selection.focus().get(), /*forward=*/true);
                next && next.get() != m_media.shown_item().get()) {
                m_media.start_slideshow();
                m_selection.select(next, /*toggle=*/false, /*extend=*/false);
            } else {
                m_media.stop_slideshow();
            }
            break;
        case 2: m_queues.queue_player([](av_player& player) { player.play(); }); break;
        default: m_media.stop_slideshow(); break;
        }
    }
    m_media.restart_slideshow_ticks();
    m_context.events.repaint.set();
}

void media_playback::update_video_frame(render::media_canvas& sink, pix::sizei size)
{
    const pix::sizei last_size{m_frame.width, m_frame.height};
    const std::optional<double> written =
        m_media.player().with_frame(sink, m_frame, size, m_media.video_frame_time(), last_size);
    if (!written)
        return;
    m_media.set_video_frame_time(*written);
    if (!m_media.elements().empty())
        m_media.elements().front()->update_video_texture(sink, m_frame, m_media.info().display_size,
                                                         m_services);
}

void media_playback::render_media(render::canvas& canvas)
{
    render::media_canvas sink(canvas);
    const auto& elements = m_media.elements();
    if (m_media.info().has_video && !elements.empty()) {
        const pix::recti target = to_recti(elements.front()->rectangle.target());
        update_video_frame(sink, {target.width(), target.height()});
    }
    const av_clock& clock = m_media.clock();
    const bool show_rotated = m_options.show_rotated.load();
    for (const auto& element : elements) {
        const double now = clock.time();
        m_media.set_last_position(now);
        if (element->visualisation)
            m_media.player().draw_visualisation(sink, element->rectangle.rounded(), now, element->fade.current);
        else
            element->render(canvas, show_rotated);
    }
}

}  // namespace te
