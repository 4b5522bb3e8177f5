// shell/app_frame.h: the main window. It lays out its children from the
// rectangle table (shell/frame_layout.h), serves the run's wait registry,
// ticks its 125 ms timer, watches the shown folders and starts and stops
// the run's threads (shell/run_services.h). A second timer drives the
// animations at the period the browsing side asks for.
//
// Timers run only while there is something to do, so an idle window never
// wakes: the frame timer while jobs run, a refresh waits or the browsing
// side wants it (timers_wanted), the animation timer while the last tick
// moved something, the logo's while it changes. Every event that can start
// work or movement (input, a wait-registry event, a scheduled refresh)
// starts them again (wake_timers). Construction makes no thread and
// shows nothing; open() places and shows the window and starts the threads.
// Closing the window (or destroying the frame) stops the run: the closing
// flag and the exit event are set, every thread is joined, then the
// placement, "Address", the recent lists and the settings are saved. The
// first three are also written whenever the shown folders change, so that
// a run that dies starts the next one where the user was.
//
// After the idle time (no mouse input) the pointer hides over the render
// window, as the controls fade; the next mouse input shows it at once.
// The search box is made when the delegate offers suggestions for it.
//
// The frame also hears the desktop: a change of the mount table (a drive
// plugged in or unmounted) and a change of the desktop's font, palette or
// scale reach the delegate (devices_changed, desktop_changed).
//
// Four toolbars (shell/frame_toolbars.h) send their buttons' commands and
// drop-down presses to the delegate; refresh_toolbars and
// update_toolbar_texts set their states, images and texts. A right click
// shows the active view's context menu over the drawing area and menu
// 219 anywhere else. One balloon (shell/frame_balloon.h) explains what
// lies under the pointer.
//
// Delayed refresh: a change in a watched folder (or schedule_refresh) sets
// a countdown of refresh_delay_ticks timer ticks; each tick lowers it while
// no media release guard lives, and at 0 the shown search is reopened, so a
// burst of changes costs one reload about three seconds after the last.
//
// The frame's jobs live in files of their own: app_frame.cpp (made, opened,
// shut down, the error dialog), app_frame_timers.cpp (timers, the wait
// registry, the delayed refresh), app_frame_input.cpp (keys, menus, the
// desktop's notices), app_frame_layout.cpp (placing the children, full
// screen) and app_frame_toolbars.cpp (toolbars and search box).
// User-interface thread only; other threads reach the frame through the
// run's queues and events.
#pragma once

#include "foundation/app_context.h"
#include "foundation/folder_path.h"
#include "platform/screen_saver_inhibitor.h"
#include "render/opengl_probe.h"
#include "render/window_view.h"
#include "shell/frame_balloon.h"
#include "shell/frame_delegate.h"
#include "shell/frame_layout.h"
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/idle_watch.h"
#include "shell/start_settings.h"
#include "shell/wait_registry.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScreen;
class QSocketNotifier;

namespace platform {
class mount_watcher;
class registry;
}

namespace render {
class logo_window;
class render_window;
}  // namespace render

namespace ui {
class toolbar;
class ui_elements;
}  // namespace ui

namespace te {

class edit_panel;
class folder_watch;
class run_services;
class search_edit;
class navigation_panel;
class nav_status_bar;
class settings;
class update_service_i;

class app_frame final : public QWidget {
public:
    // The frame's title and its smallest size.
    static constexpr const char* title = "Tessavorin";
    static constexpr int min_width = 640;
    static constexpr int min_height = 320;
    // The frame timer's period and the ticks a scheduled refresh waits.
    static constexpr int timer_period_ms = 125;
    // How long a close waits for the worker threads to end: the window must
    // be gone within two seconds of the close, whatever a worker is busy with.
    static constexpr int close_grace_ms = 1000;
    static constexpr int refresh_delay_ticks = 25;

    // What a frame is built on; everything must outlive the frame.
    struct parts {
        app_context& context;
        settings& values;
        run_services& run;
        frame_delegate& delegate;
        update_service_i& updates;
        platform::registry* store = nullptr;  // placement and settings; null: neither read nor saved
        start_settings start = {};             // what start-up read from the settings
    };

    // A hidden frame opened on `start_argument`. When `opengl` answers no
    // the render window draws no frames (tests).
    app_frame(parts with, std::string start_argument, const render::opengl_probe& opengl, bool use_gpu);
    // The same, asking for OpenGL now when `use_opengl` is on; off, the
    // render window draws no frames.
    app_frame(parts with, std::string start_argument, bool use_opengl, bool use_gpu);
    // Stops the run as closing does, when that has not happened.
    ~app_frame() override;

    // Places the window (the saved placement, else 960 × 640 centred on the
    // primary screen), shows it, starts the worker threads and the timer,
    // reads the recent lists, then opens the start location.
    void open();

    // Stops the run once: stops the timers, sets the closing flag and the
    // exit event, joins the threads that end within close_grace_ms, lets
    // the screen saver run again and saves the placement, "Address", the
    // recent lists and every setting. Threads still busy then are left
    // running: thread_count() tells how many, and the caller must end the
    // process without destroying the frame (a later shut_down waits for
    // them). Later calls do nothing.
    void shut_down();

    // Refills the wait registry: the user-interface queue, then the layout,
    // refresh, summaries, repaint, navigation and media-frame events.
    void register_wait_handles();

    // Puts a task on the user-interface queue that shows `text` in the
    // fatal-error pop-up; once the user closes it the window closes the
    // normal way and the program ends. Any thread.
    void post_fatal_error(const std::string& text);

    // Shows the window restored, on top and active (another start of the
    // program handed it something to open).
    void come_forward();

    // Places every child for the current size, view mode and settings.
    void update_layout();

    // The shown folders are `folders`; when `folders_changed`, the watch
    // follows them (those that exist now).
    void items_changed(const std::vector<folder_path>& folders, bool folders_changed);

    // Reopens the shown search refresh_delay_ticks ticks from now.
    void schedule_refresh();

    // One tick of the frame timer: the browsing state's and the view's
    // timer work while the window is visible, and the delayed refresh; the
    // timer stops when nothing is left to do.
    void on_timer();

    // Starts the stopped timers (not before open nor after shut_down); each
    // stops again by itself when it finds nothing to do.
    void wake_timers();
    // True while any timer of the frame runs; the logo's plasma, which
    // moves while it can be seen, is not counted.
    bool timers_running() const;

    const std::string& start_argument() const { return m_start_argument; }
    // The worker threads running: 12 once open, and after shut_down those
    // it left running.
    std::size_t thread_count() const;
    int refresh_countdown() const { return m_refresh_countdown; }
    const frame_layout& placed() const { return m_layout; }
    // The search box; null when the delegate offers no suggestions.
    search_edit* search_box() const { return m_search; }
    // Takes the navigation panel and its button strip (children of this
    // window) to place them at the left.
    // The photo editor's side panel, placed with the frame's children
    // (null: none).
    void set_edit_panel(edit_panel* panel);
    void set_navigation(navigation_panel* panel, nav_status_bar* strip);
    // Shows the window full screen (the window system's state), keeping
    // its place, size and maximised state to return to, or back as it was.
    // False when it was in that state already.
    bool set_full_screen(bool on);
    // Shows the current search's text in the search box, unless the user
    // is typing there.
    void show_search_text(const std::string& text);
    std::vector<folder_path> watched_folders() const;

    // ---- Toolbars, title and tooltips.

    ui::toolbar& toolbar(frame_toolbar which) const { return *m_toolbars[static_cast<std::size_t>(which)]; }
    // The idle refresh: every button's enabled and checked state from
    // `enabled` and `checked` (by command id), then `refresh`'s images and
    // enabled states; the toolbars go dark in full-screen media display.
    void refresh_toolbars(const toolbar_refresh& refresh, const std::function<bool(int)>& enabled,
                          const std::function<bool(int)>& checked);
    // The update offer, the tests button, the count and sort texts; lays
    // the frame out again when a size changed.
    void update_toolbar_texts(const toolbar_texts& texts);
    // The search box's text and icon, unless the user is typing there.
    void set_title(const frame_title& title);
    // The text size changed (ui::font_size): every child window drawn with
    // a font kind of the old size takes that kind at the new size, the
    // toolbars and the navigation panel are laid out for it and the window
    // is laid out again and repainted. Call after the canvas's own
    // fonts_changed (the text measures are made anew there).
    void fonts_changed();
    // Decides what the balloon shows for the pointer's place
    // (shell/frame_balloon.h); `force`: made anew even where the pointer
    // stayed.
    void update_tooltip(bool force) { m_balloon.update(force); }
    // True when the balloon last shown explains something the view draws.
    bool bubble_shown() const { return m_balloon.shows_view_tip(); }
    // What the balloon shows now (empty: nothing).
    const ui::ui_elements& tooltip() const { return m_balloon.tip(); }
    render::render_window& render() { return *m_render; }

    // Off (inhibited) while media plays; allowed again when the run stops.
    platform::screen_saver_inhibitor screen_saver;

    // The times a press on a bare part of the window asked the window
    // system to move it.
    int window_moves_asked() const { return m_moves_asked; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A move or resize hides the balloon: what it explained moved away.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A dialog blocking the window hides the balloon.
    bool event(QEvent* event) override;
    // A desktop font, palette or style change: the delegate re-measures; a
    // pop-up disabling the window hides the balloon.
    void changeEvent(QEvent* event) override;
    // A left press on a bare part of the window (no child under it) moves
    // the window, as a press on a title bar does.
    void mousePressEvent(QMouseEvent* event) override;
    // Input anywhere in the program wakes the timers; keys for the frame's
    // windows go to the frame's special keys before the view sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the screen the window is on: a scale change of it re-measures.
    void follow_screen(QScreen* screen);
    // The pop-up "Tessavorin ERROR" with `text` over the disabled window,
    // then a queued close of the window.
    void show_fatal_error(const std::string& text);
    void on_animation_timer();
    bool frame_timer_wanted() const;
    // Writes the placement, "Address" and the recent lists, and unless
    // `recents_only` every setting, then the settings file.
    void save_window_state(bool recents_only);
    // The pointer over the render window hides once the delegate no longer
    // wants it (the controls faded out), with a balloon that explains the
    // view, and shows again when it wants it.
    void follow_pointer_wanted();
    // Mouse input (`event` reaching any widget or window of the program):
    // the delegate is told, and a hidden pointer shows at once. A move that
    // leaves the pointer where it was (one move seen by several objects, or
    // made up by the toolkit) counts as none.
    void note_pointer_input(const QEvent& event);
    // The background: the dark full-screen colour (theme slot 13) while
    // media is shown full screen, else slot 11.
    void follow_background();
    frame_layout_input layout_input() const;
    void create_toolbars();
    // The search box, when the delegate offers suggestions for it.
    void make_search_box();
    // Tells the delegate of changes of the mount table, where it can be
    // watched.
    void watch_mounts();
    // The context menu for the pointer at `global`.
    void on_context_menu(QPoint global);

    app_context& m_context;
    settings& m_values;
    run_services& m_run;
    frame_delegate& m_delegate;
    update_service_i& m_updates;
    platform::registry* m_store;
    start_settings m_start;
    std::string m_start_argument;
    render::null_window_state m_window_state;
    // The logo's plasma moves unless the desktop asks for reduced motion;
    // it is drawn without the GPU, so a software renderer does not still it.
    std::atomic<bool> m_logo_moves;
    render::render_window* m_render;
    render::logo_window* m_logo;
    search_edit* m_search = nullptr;
    edit_panel* m_edit_panel = nullptr;
    navigation_panel* m_navigation = nullptr;
    nav_status_bar* m_nav_strip = nullptr;
    // The window before full screen: the way back, and Qt's geometry bytes
    // saved when the run ends in full screen.
    bool m_was_maximized = false;
    QRect m_geometry_before_full_screen;  // the normal (not maximised) place
    QByteArray m_placement_before_full_screen;
    folder_watch* m_watch;
    std::unique_ptr<platform::mount_watcher> m_mounts;
    QSocketNotifier* m_mount_notices = nullptr;  // null when the mount table is not watched
    QMetaObject::Connection m_screen_scale;      // the followed screen's scale signal
    int m_moves_asked = 0;
    QPointF m_last_pointer{-1e9, -1e9};  // global place of the last mouse move seen
    QTimer m_timer;
    QTimer m_animation;
    wait_registry m_registry;
    idle_watch m_idle;
    std::array<ui::toolbar*, 4> m_toolbars{};  // by frame_toolbar
    frame_balloon m_balloon;
    frame_layout m_layout;
    int m_refresh_countdown = 0;
    int m_font_size = 0;  // the text size the children's fonts were made for (ui::font_size)
    bool m_opened = false;
    bool m_shut_down = false;
};

}  // namespace te
