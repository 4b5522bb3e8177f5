// shell/frame_content.h: what the main window shows and runs: the browsing
// state, the run's services and threads (shell/run_services.h) and the
// thumbnail grid, and the two ways they talk to the window:
//  - as frame_hooks, the frame asks the browsing state (reload, view mode,
//    the start location, the address saved at exit);
//  - as state_strategy, the browsing state tells the frame what changed
//    (new items: watch their folders, lay the grid out again and refresh
//    the items on a worker, so files the index lacks get their titles,
//    durations and dates; another
//    view: make it the render window's view; layout; indexing requests).
// It also serves the grid's thumbnail requests: each request replaces the
// previous one and runs on an async worker, visible items first, and
// gives the search box its suggestions (shell/search_auto_complete.h) over
// the browsing state, the index and the root locations.
//
// The items view, the media view, the photo editor (shell/edit_content.h)
// and, when the self-test's data folder is there, the test view exist: the
// browsing state switches to no other view. The grid's side panel and the
// media view show the media display, which plays and animates through the
// browsing state's playback, with the one media panel, refreshed whenever
// the focus, the selection, the display or the view changes.
// User-interface thread only, except request_indexing.
#pragma once

#include "foundation/app_context.h"
#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "shell/frame_hooks.h"
#include "shell/root_folders.h"
#include "shell/run_services.h"
#include "shell/state_strategy.h"
#include "views/navigation_sections.h"
#include "shell/view_state.h"
#include "views/grid_metrics.h"
#include "views/items_source.h"
#include "views/items_view.h"
#include "views/media_control.h"
#include "views/media_view.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace te {
class audio_output_i;
}

namespace platform {
class removable_volumes_i;
}

namespace te {

class about_view;
class app_frame;
class cloud_thumbnail_source_i;
class edit_content;
class page_view;
class settings_page_services;
class settings_view;
class nav_status_bar;
class navigation_panel;
class search_auto_complete;
class settings;
class state_grid_actions;
class state_media_panel;
class window_commands_i;

class frame_content final : public frame_hooks, public state_strategy, public thumbnail_requests_i, public no_copy {
public:
    struct parts {
        app_context& context;
        settings& values;
        audio_output_i& audio;
        const platform::removable_volumes_i& volumes;
        folder_path data_folder;  // where the metadata database lives
    };

    // The browsing state (its randomness seeded with `seed`), the services
    // and the grid; no thread runs and nothing is shown until a frame is
    // attached and opened. Everything in `with` outlives the object.
    frame_content(parts with, std::uint32_t seed);
    ~frame_content() override;

    // Shows the content in `frame` (which must outlive its attachment):
    // the grid's input acts on the browsing state and drags leave through
    // the frame's render window.
    void attach(app_frame& frame);

    // The commands that keys and menus reach (null: none); they must
    // outlive the content or be unset first. Binds the viewer's, the about
    // page's and the settings page's own maps in them.
    void set_commands(window_commands_i* commands);

    run_services& run() { return m_run; }
    view_state& state() { return m_state; }
    items_view& items() { return m_items; }
    // True while the grid is the shown view.
    bool items_shown() const { return m_items_active; }
    // The photo editor.
    edit_content& editor() { return *m_edit; }
    // The about and settings pages (made by attach); null before.
    about_view* about_page() const { return m_about.get(); }
    settings_view* settings_page() const { return m_settings_page.get(); }
    // The media view and the media panel.
    media_view& viewer() { return *m_viewer; }
    media_control& panel() { return *m_panel; }
    bool viewer_shown() const { return m_viewer_active; }
    // What the grid says while it lists nothing.
    std::string empty_text() const;

    // ---- frame_hooks.
    void update_layout() override;
    void reopen() override;
    void summaries_changed() override;
    void close_media() override { m_state.playback().close_media(); }
    bool keep_open_for_unsaved_changes() override;
    bool address(std::string& out) const override;
    void load_recents(const platform::registry& store) override;
    void save_recents(platform::registry& store) const override;
    std::shared_ptr<search_auto_complete> search_suggestions() override { return m_suggestions; }
    int view_mode() const override;
    bool full_screen() const override;
    bool tests_offered() const override { return m_tests != nullptr; }
    void timer_tick() override;
    // Steps the browsing state's fades and every listed item's fade and
    // place; a change asks for a paint and a short period.
    void animation_tick() override;
    int animation_period() const override;
    void folder_vanished(const folder_path& folder) override;
    // Asks for an indexing pass (a drive may have come) and lists the
    // drives in the navigation panel anew.
    void devices_changed() override;
    // The fonts measured anew, the panel refilled, everything laid out and
    // drawn again.
    void desktop_changed() override;
    void open_start_location(const std::string& argument, const start_settings& start) override;
    void refresh_navigation() override;
    bool on_special_key(int key) override;
    bool on_key(int qt_key, int qt_modifiers) override;
    // The toolbars' states from the commands and the browsing state, the
    // count and sort texts, and the title.
    void update_toolbar() override;
    void follow_player_state() override;
    void run_command(int id) override;
    void show_options_menu(int id, const QRect& button, QWidget* parent) override;
    int context_menu_id(QPoint render_point) override;
    void show_context_menu(int menu, QPoint global, QWidget* parent) override;
    // While the scrubber is dragged: its preview, wherever the pointer is.
    bool view_tooltip(te::view_tooltip& out, QPoint render_point) override;
    bool scrubbing() const override { return m_panel->scrubbing(); }
    void button_tooltip(::ui::ui_elements& out, int id) override;
    void diagnostics_tooltip(::ui::ui_elements& out) override;
    bool timers_wanted() const override;
    bool animating() const override { return m_moving; }

    // Opens what another start of the program was asked to open (a folder,
    // or a file in its folder); an empty or missing `argument` changes
    // nothing. True when something was opened.
    bool open_argument(const std::string& argument);

    // ---- state_strategy.
    bool toggle_full_screen() override;
    bool prompt_unsaved_changes(const search_t& target) override;
    void focus_changed() override;
    void release_textures() override;
    void refresh_cloud_accounts() override;
    void fonts_changed() override;
    void display_changed(bool shown_item_changed, bool elements_changed) override;
    void media_state_changed() override;
    // The items view, the media view, the photo editor, the about page and
    // the settings page exist, and the test view when the self-test's data
    // folder was found.
    bool has_view(int mode) const override
    {
        return mode == te::view_mode::items || mode == te::view_mode::media || mode == te::view_mode::edit ||
               mode == te::view_mode::about || mode == te::view_mode::settings ||
               (mode == te::view_mode::tests && m_tests);
    }
    // The pages show their own widgets, not the render window.
    bool view_uses_render() const override { return m_page_mode == 0; }
    void view_changed(int mode) override;
    void invalidate_layout() override;
    void items_changed(const search_t& shown, bool reset) override;
    void selection_changed() override;
    void tooltip_changed() override;
    void sort_changed() override;
    void request_indexing() override;
    void command_tooltip(ui_elements& out, int command_id) override;
    te::index_folders index_folders() override;
    int navigation_section() const override;
    void show_navigation_section(int section) override;

    // ---- thumbnail_requests_i.
    void request(std::span<const std::shared_ptr<drawable_item>> visible,
                 std::span<const std::shared_ptr<drawable_item>> near) override;

    // The navigation panel and its strip (made by attach); null before.
    navigation_panel* navigation() const { return m_navigation; }
    nav_status_bar* navigation_strip() const { return m_nav_strip; }
    // What the navigation panel lists now; also keeps the indexed folders
    // its counts are taken over (the folders a search without folders
    // searches).
    navigation_inputs navigation_inputs_now() const;

    // The weighted root locations: the shown search's sub-folders, "/"
    // and the removable drives, the home and user folders, the indexed
    // folders, the recent and visited folders, where results and imports go.
    folder_weights root_folders() const;

private:
    class state_source;
    class search_places;
    class input_notice;

    // Posts a refresh of the shown items (read again when their files
    // changed since their last scan, folder summaries made anew) to a
    // worker; a newer request stops the older one.
    void refresh_shown_items();
    // Escape: stops a slideshow while no media plays, else leaves full
    // screen, else returns to the items view from another, else stops a
    // slideshow or playing media in the items view; false when none applied.
    bool on_escape();
    // Entering full screen with nothing selected: the first media item of
    // the list is selected, so that the media view shows something.
    void select_first_media_item();
    // Fills the navigation panel anew for the shown view (the drives listed
    // as mounted now) and lays the window out again.
    void repopulate_navigation();
    // The volume keys: mute toggles the clock's sound, up and down step
    // the "Volume" setting (volume_levels.h).
    void change_volume(int key);
    // The count and sort texts and the update and tests buttons.
    void update_toolbar_texts();
    // The search box's title text and icon for the shown view.
    void update_titles();
    // Rebuilds the media panel and lays the shown view out again.
    void refresh_panel();
    // The view receiving input and drawing: the grid, the viewer, the
    // editor, the test view, a page or none.
    view_base* active_view();
    // The shown page, or null.
    page_view* active_page() const;
    // Opens the start location (the argument, the saved address, Pictures
    // or home); false when none opened.
    bool open_start_place(const std::string& argument, const start_settings& start);
    // Deactivates the shown view and activates the one of `mode` (the
    // frame must be attached).
    void switch_view(int mode);
    // The screen saver may run unless media plays, a slideshow runs or the
    // window is full screen.
    void apply_screen_saver();
    // A cloud listing brought items: the shown search and the panel's
    // counts take them in.
    void cloud_items_listed();

    app_context& m_context;
    settings& m_values;
    const platform::removable_volumes_i& m_volumes;
    run_services m_run;  // before m_state, which uses its index, clock and player
    view_state m_state;
    font_grid_metrics m_metrics;
    std::unique_ptr<state_source> m_source;
    items_view m_items;
    std::unique_ptr<edit_content> m_edit;
    std::unique_ptr<view_base> m_tests;  // null without test data
    std::unique_ptr<state_media_panel> m_panel_host;
    std::unique_ptr<media_control> m_panel;
    std::unique_ptr<media_view> m_viewer;
    std::unique_ptr<search_places> m_places;
    std::unique_ptr<settings_page_services> m_page_services;  // made by attach
    std::unique_ptr<about_view> m_about;                      // made by attach
    std::unique_ptr<settings_view> m_settings_page;           // made by attach
    std::shared_ptr<search_auto_complete> m_suggestions;
    std::unique_ptr<cloud_thumbnail_source_i> m_cloud_thumbnails;  // the grid's thumbnails of cloud items
    std::unique_ptr<state_grid_actions> m_actions;  // made by attach
    std::unique_ptr<input_notice> m_input;          // made by attach
    std::unique_ptr<release_wait_i> m_release_wait;  // made by attach
    app_frame* m_frame = nullptr;
    navigation_panel* m_navigation = nullptr;  // a child of the frame
    // The indexed folders of the panel's last rebuild, read by its counts
    // on a worker; m_counted_lock guards the pointer.
    mutable std::mutex m_counted_lock;
    mutable std::shared_ptr<const te::index_folders> m_counted_folders;
    nav_status_bar* m_nav_strip = nullptr;     // a child of the frame
    window_commands_i* m_commands = nullptr;
    bool m_items_active = false;
    bool m_edit_active = false;
    bool m_viewer_active = false;
    const file_item* m_signed_item = nullptr;  // the shown item whose properties were summed last
    std::uint64_t m_shown_signature = 0;
    bool m_tests_active = false;
    int m_page_mode = 0;  // the shown page's view mode, 0 while none
    int m_navigation_mode = -1;  // the view the panel was filled for
    bool m_moving = false;  // the last animation tick moved something
    bool m_toolbar_playing = false;  // the play button last showed "pause"
    std::string m_missing;  // a shown folder that no longer exists, else empty
};

}  // namespace te
