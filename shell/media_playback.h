// shell/media_playback.h: what the browsing state does with its media
// display: it builds the display for the selection (one item, a montage,
// or a placeholder), hands the shown video or audio item to the player,
// moves everything that animates, drives the slideshow and the end of
// playback on the 125 ms timer, moves decoded video frames into the
// display and draws it, remembers where playback stood, lets go of the
// open file while a command changes it, and serves the frame previews of
// the grid and the scrubber.
//
// Invariants:
//  1. Only update_display and close_media change the shown item; the
//     player is told through its command queue whenever the shown item
//     stops being the open media.
//  2. A display update that keeps the same elements and shown item posts
//     nothing to the player (an audio item keeps its visualisation
//     element), so a repeated update never restarts playback.
//  3. The snapshot of the open media comes back only through the
//     user-interface queue; a snapshot for an item that is no longer shown
//     is dropped.
//
// Threads: user-interface thread, except the work it posts: player
// commands (player thread), previews (media-preview thread), picture
// loads (async workers); their results come back as user-interface tasks.
#pragma once

#include "catalogue/cloud_thumbnail_source.h"
#include "foundation/no_copy.h"
#include "media/frame_sink.h"
#include "media/geometry.h"
#include "media/surface.h"
#include "views/texture_state.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pix {
class image;
}
namespace platform {
class event;
}

namespace render {
class canvas;
class media_canvas;
}  // namespace render

namespace te {

class app_context;
class async_strategy;
class drawable_item;
class file_item;
class item_index_state;
class media_display;
class media_queues_i;
class navigation_state;
class selection_state;
class settings;
class state_strategy;
class view_fades;
class window_status;

// How the user-interface thread waits for the player and the preview
// thread to let go of the shown file.
class release_wait_i {
public:
    virtual ~release_wait_i() = default;
    // Waits until both events are set or the run exits; a failure, saying
    // why, when the wait gave up (the file is still held).
    virtual platform::result<void> wait(platform::event& player_done, platform::event& preview_done) = 0;
};

// Waits on the events without a loop, at most `timeout_ms` in all.
class blocking_release_wait final : public release_wait_i {
public:
    blocking_release_wait(platform::event& exit_event, int timeout_ms) : m_exit(exit_event), m_timeout(timeout_ms) {}
    platform::result<void> wait(platform::event& player_done, platform::event& preview_done) override;

private:
    platform::event& m_exit;
    int m_timeout;
};

// The scrubber offset previewed for the pointer at `offset` along a bar of
// `width` pixels: clamped into 0..width, and 0 within 5 pixels of the start.
int scrubber_offset(int offset, int width);

// The frame rate of the animation timer for a display refresh rate `hz`
// (0 or less: unknown, taken as 30): halved above 30, kept within 20..30.
int animation_rate(int hz);
// Its period in milliseconds: 1000 / rate.
int animation_period_ms(int hz);
// The animation timer's period in milliseconds while a video of
// `frame_rate` frames a second plays: at least two ticks a frame (so that
// every frame on time gets a tick nearest to it) and at most 120 ticks a
// second; never longer than animation_period_ms(hz). 0 or less: unknown,
// animation_period_ms(hz).
int playback_period_ms(int hz, double frame_rate);

class media_playback final : public no_copy {
public:
    // Controls stay shown for this many 125 ms timer ticks after the last
    // mouse input (5 seconds).
    static constexpr std::int32_t controls_idle_ticks = 40;

    // The parts it works on and the services it posts through; all outlive
    // it. The selection, navigation and window are read only after
    // construction (they may be built after this object).
    struct parts {
        app_context& context;
        settings& options;
        state_strategy& shell;
        async_strategy& async;
        media_queues_i& queues;
        item_index_state& index;
        media_display& media;
        selection_state& selection;
        navigation_state& navigation;
        view_fades& fades;
        window_status& window;
    };
    explicit media_playback(parts with);

    // How long release_open_file waits for the player and the preview
    // thread before it reports the file busy, milliseconds.
    static constexpr int release_bound_ms = 5000;

    // How release_open_file waits (a blocking bounded wait until set);
    // `wait` outlives its use.
    void set_release_wait(release_wait_i& wait) { m_release_wait = &wait; }
    element_services& services() { return m_services; }

    // ---- The display (display_update.cpp).

    // Builds the display for the selection: one selected file (an audio
    // file with the visualisation after it), a montage of 1..63 media
    // files whose thumbnails are loaded, else a placeholder for what is
    // selected; reuses the elements of files still shown; hands the
    // playing media over when the shown item changed and opens a new video
    // or audio item in the player (playing while play is wanted and no
    // edit, about or settings view is shown). Tells the shell
    // display_changed and signals the layout event on every call.
    void update_display();
    // Asks every element for its full picture again (a photo whose file
    // changed is loaded again): after a search result was applied.
    void refresh_pictures();
    // Loads again, at once, the full picture of every shown photo whose
    // file was written since its item was listed (a command rewrote it):
    // the list read again tells the same later.
    void reload_rewritten_pictures();

    // ---- Time (media_ticks.cpp).

    // One tick of the animation timer at display refresh rate `hz`: steps
    // every fade, place and display item, updates the player's spectrum
    // and frame; asks for a repaint when something moved (else for the
    // media frame when a new frame is due) and sets the timer period.
    // True when something moved or media plays.
    bool animation_tick(int hz);
    // One tick of the 125 ms timer: idle count and volume, the slideshow
    // and the end of playback, the scaled pictures, the dim and controls
    // fades.
    void timer_tick();
    // Whether the media controls are shown: for controls_idle_ticks after the
    // last mouse input, while a command or menu runs, while an audio file is
    // shown, and while a dialog has disabled the main window.
    bool controls_visible() const;
    // True while the 125 ms timer has work here: a slideshow runs, media
    // plays, or an element still has a scaled picture to ask for.
    bool wants_timer() const;
    // Copies the player's newest frame into the first element when it is
    // newer than the one shown (`size`: the element's laid-out size).
    void update_video_frame(render::media_canvas& sink, pix::sizei size);
    // Draws the display: the video frame first, then every element (the
    // visualisation through the player), storing the clock's time as the
    // last position.
    void render_media(render::canvas& canvas);
    // ---- Playback (play_control.cpp).

    // Play/pause: stops a running slideshow or playing media; else, when
    // the list holds media, starts the slideshow on the last selected
    // media item (or the next one after the focus) and plays.
    void toggle_play();
    // Stops the slideshow and pauses playing media, or media still opening.
    void stop_playing();
    // Opens the shown video or audio item again at its stored position,
    // playing when `play`.
    void restart_media(bool play);
    // Stores the clock's last position as `item`'s MediaPosition (whole
    // seconds) when it is the open media, and queues the row for writing.
    void remember_media_position(const std::shared_ptr<file_item>& item);
    // Closes the shown media: position remembered, display emptied, player
    // and preview decoder closed.
    void close_media();
    // Makes the player and the preview thread let go of the shown file
    // (position remembered first) and waits for them through the release
    // wait. False when the wait gave up: the file may still be held.
    [[nodiscard]] bool release_open_file();
    // What the panel says in place of the picture of a file on the crash
    // list (files that made an earlier run crash while it read them).
    static constexpr char crash_listed_text[] =
        "Not opened: reading this file once made Tessavorin crash.";
    // True when `item` is a local file on the run's crash list: nothing
    // decodes it (display, player, previews, editor) while it is listed.
    bool crash_listed(const file_item& item) const;
    // Asks the player for a picture of the video frame it shows now (the
    // paused frame, or the playing frame of the moment) and hands it to
    // `done` on the user-interface thread; `done` gets an empty picture when
    // no frame is shown.
    void capture_shown_frame(std::function<void(pix::image)> done);

    // ---- Previews (media_previews.cpp).

    // Posts the frame of `item` at offset / width of its length as its
    // thumbnail (grid hover over a local video).
    void grab_hover_preview(const std::shared_ptr<file_item>& item, int offset, int width);
    // Posts the scrubber preview of the shown video at offset / width;
    // `done` runs on the user-interface thread once preview_frame() holds
    // it. Nothing unless a local video is open.
    void grab_preview_frame(int offset, int width, std::function<void()> done);
    // Lets the preview thread close its decoder.
    void release_preview_decoder();
    // The scrubber's preview frame; invalid when none.
    const pix::surface& preview_frame() const { return m_preview_frame; }

private:
    struct open_snapshot;

    // update_display's steps.
    // Elements of files on the crash list load no full picture.
    void keep_crash_listed_closed(const std::vector<std::shared_ptr<texture_state>>& next) const;
    void hand_over(const std::shared_ptr<file_item>& shown, const std::vector<std::shared_ptr<texture_state>>& next);
    void post_open(const std::shared_ptr<texture_state>& element, const std::shared_ptr<file_item>& item, bool play);
    void set_usage_bits(const file_item& shown);
    // The shown `item` could not be opened (`reason` in words): logged and
    // kept in the snapshot for the panel; a running slideshow that steps on
    // (repeat mode 1) moves to the next item, else it stops.
    void skip_unplayable(const std::shared_ptr<file_item>& item, const std::string& reason);
    // True while the player is asked to open the shown video or audio item
    // and its reply has not come: a play or pause asked meanwhile goes to
    // the player after the open, which runs its commands in order.
    bool shown_media_opening() const;
    // What timer_tick does for a running slideshow or playback.
    void slideshow_tick();
    // True once playback may count as ended at the clock's end: a video's
    // last frame is on screen (or was due for end_draw_ticks ticks without
    // being drawn, as in a hidden window); always without video.
    bool last_frame_shown();
    void advance();
    // The preview decoder closed on the preview thread, then `done` (may be empty).
    void close_preview_decoder(std::function<void()> done = {});

    app_context& m_context;
    settings& m_options;
    state_strategy& m_shell;
    async_strategy& m_async;
    media_queues_i& m_queues;
    item_index_state& m_index;
    media_display& m_media;
    selection_state& m_selection;
    navigation_state& m_navigation;
    view_fades& m_fades;
    window_status& m_window;
    std::unique_ptr<cloud_thumbnail_source_i> m_cloud;  // the pictures of cloud listing items
    element_services m_services;
    blocking_release_wait m_default_wait;
    release_wait_i* m_release_wait = &m_default_wait;
    video_frame_buffer m_frame;     // the newest video frame copied from the player
    int m_undrawn_end_ticks = 0;    // timer ticks the last frame waited to be drawn
    pix::surface m_preview_frame;   // the scrubber's preview
};

}  // namespace te
