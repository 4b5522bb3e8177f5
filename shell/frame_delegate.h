// shell/frame_delegate.h: what the main window (shell/app_frame.h) asks of
// the content it shows. The window owns no browsing state: it hands its
// start, its ticks, keys, clicks, menus and tooltips, the wait registry's
// events and its close to a frame_delegate, and asks it what to lay out,
// what to save at exit and whether closing may go ahead. The content's
// answer is content_delegate (shell/content_delegate.h); tests give the
// window their own. The defaults do nothing (an items view that is not full
// screen, every close allowed), so the window runs before the browsing
// state exists. User-interface thread only.
#pragma once

#include "foundation/folder_path.h"
#include "media/geometry.h"
#include "shell/frame_layout.h"
#include "shell/start_settings.h"
#include "views/view_tooltip.h"

#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace platform {
class registry;
}

namespace render {
class window_state_i;
}

namespace te {

class search_auto_complete;

class frame_delegate {
public:
    virtual ~frame_delegate() = default;

    // The window has opened: open `argument` (the command line: a folder,
    // or a file to show in its folder), else `start.address`; on the first
    // run `start.recent_folders` become the recent folders.
    virtual void open_start_location(const std::string& /*argument*/, const start_settings& /*start*/) {}

    // Something laid out changed: lay the frame's parts out again.
    virtual void update_layout() {}
    // The shown search should be opened again and the display updated.
    virtual void reopen() {}
    // The shown items' summaries changed.
    virtual void summaries_changed() {}
    // The navigation panel's counts should be read again.
    virtual void refresh_navigation() {}
    // The idle refresh of the toolbar buttons.
    virtual void update_toolbar() {}
    // The player may have started or stopped playing on its own thread (a
    // key's pause or play takes effect after the idle refresh): the screen
    // saver follows, and the play button when it shows the other state.
    virtual void follow_player_state() {}
    // The run is about to stop: the shown media is closed (its playback
    // position remembered).
    virtual void close_media() {}
    // True when the user chose to keep unsaved changes: the window stays.
    virtual bool keep_open_for_unsaved_changes() { return false; }
    // The search shown at exit, saved as the settings value "Address";
    // none (the saved value kept) when nothing is shown.
    [[nodiscard]] virtual std::optional<std::string> address() const { return std::nullopt; }
    // The recent lists: read from the settings before the start location
    // opens, written with the other settings.
    virtual void load_recents(const platform::registry& /*store*/) {}
    virtual void save_recents(platform::registry& /*store*/) const {}
    // The source of the search box's suggestions; null: no search box.
    virtual std::shared_ptr<search_auto_complete> search_suggestions() { return nullptr; }

    // The browsing state's view mode (shell/frame_layout.h) and whether it
    // shows media full screen.
    virtual int view_mode() const { return te::view_mode::items; }
    virtual bool full_screen() const { return false; }
    // True when the active view draws in the render window.
    virtual bool view_uses_render() const { return true; }
    // True when the tests button (its menu runs the self-tests) is shown.
    virtual bool tests_offered() const { return false; }
    // The frame timer ticked while the window is visible: playback time,
    // fades and the active view's own timer work.
    virtual void timer_tick() {}
    // The fades the render window draws with (the dimming under a dialog,
    // the edge shadow); null: none (fully shown, never dimmed).
    virtual render::window_state_i* window_fades() { return nullptr; }
    // False once the controls have faded out after the idle time: the
    // pointer hides over the render window until the next mouse input.
    virtual bool pointer_wanted() const { return true; }
    // The pointer moved, or a button or the wheel was used, anywhere in the
    // window: the idle time starts again and the controls show.
    virtual void note_pointer_input() {}
    // One tick of the animation timer: fades and gliding places move.
    virtual void animation_tick() {}
    // The animation timer's period, milliseconds: short while something
    // moves, 100 otherwise.
    virtual int animation_period() const { return 100; }
    // True when the last animation tick moved something: the animation
    // timer runs on; otherwise it stops until the next event.
    virtual bool animating() const { return false; }
    // True while the frame timer has work beyond the frame's own (media
    // plays, a slideshow runs, a search is answered).
    virtual bool timers_wanted() const { return false; }
    // A key (virtual-key number) pressed while the focus is not in a text
    // field, before the view sees it: true when it was consumed (Escape,
    // the keyboard's Back and Forward keys).
    virtual bool on_special_key(int /*key*/) { return false; }
    // A key (Qt key and modifiers) pressed outside text fields that
    // on_special_key left: the active view, then the accelerator table.
    // True when it was taken.
    virtual bool on_key(int /*qt_key*/, int /*qt_modifiers*/) { return false; }
    // Runs window command `id` (a toolbar button was clicked).
    virtual void run_command(int /*id*/) {}
    // The drop-down button `id` was pressed: its menu at `button` (global
    // coordinates) over `parent`, and the chosen entry runs.
    virtual void show_options_menu(int /*id*/, const QRect& /*button*/, QWidget* /*parent*/) {}
    // The context menu of the active view at `render_point` (render window
    // pixels); 0 for none.
    virtual int context_menu_id(QPoint /*render_point*/) { return 0; }
    // Shows context menu `menu` at `global` over `parent` and runs the
    // chosen command.
    virtual void show_context_menu(int /*menu*/, QPoint /*global*/, QWidget* /*parent*/) {}
    // The hover tooltips: of window command `id` (a toolbar button), of the
    // active view at `render_point` (empty: none there), and the logo's
    // diagnostics text.
    virtual void button_tooltip(::ui::ui_elements& /*out*/, int /*id*/) {}
    virtual view_tooltip view_tooltip_at(QPoint /*render_point*/) { return {}; }
    virtual void diagnostics_tooltip(::ui::ui_elements& /*out*/) {}
    // False while something holds the pointer (a view tool drags): no
    // tooltip then.
    virtual bool tooltip_wanted() const { return true; }
    // True while the media scrubber is dragged: its preview balloon shows
    // although a button holds the pointer, and view_tooltip gives it.
    virtual bool scrubbing() const { return false; }
    // The mount table changed (a drive plugged in, a volume unmounted).
    virtual void devices_changed() {}
    // The desktop's font, palette or scale changed: everything measured
    // is measured again and drawn anew.
    virtual void desktop_changed() {}
    // A shown folder disappeared; the watch has dropped it.
    virtual void folder_vanished(const folder_path& /*folder*/) {}
};

}  // namespace te
