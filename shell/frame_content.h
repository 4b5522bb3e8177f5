// shell/frame_content.h: what the main window shows and runs: the browsing
// state, the run's services and threads (shell/run_services.h), the views
// and the roles that join them to the window (shell/content_assembly.h):
//  - delegate(): the answers to what the window asks (the start location,
//    the address saved at exit, ticks, keys, menus, tooltips);
//  - reactions(): what the browsing state tells the window (new items,
//    another view, the display, the layout, indexing requests);
//  - the grid's thumbnail requests (shell/frame_thumbnails.h), the views
//    and their switching (shell/frame_views.h), the navigation panel
//    (shell/frame_navigation.h) and the keys (shell/frame_keys.h).
// The window (shell/app_frame.h) knows the content only as its
// frame_delegate; the program's start joins the two.
// User-interface thread only, except reactions().request_indexing.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/no_copy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class removable_volumes_i;
}

namespace te {

class about_view;
class app_context;
class app_frame;
class audio_output_i;
class edit_content;
class content_assembly;
class frame_delegate;
class items_view;
class media_control;
class media_view;
class nav_status_bar;
class navigation_panel;
class run_services;
class settings;
class settings_view;
class state_strategy;
class thumbnail_requests_i;
class view_state;
class window_commands_i;

class frame_content final : public no_copy {
public:
    struct parts {
        app_context& context;
        settings& values;
        audio_output_i& audio;
        const platform::removable_volumes_i& volumes;
        folder_path data_folder;   // where the metadata database lives
        folder_path cache_folder;  // where its thumbnails' file lives (empty: beside it)
    };

    // The browsing state (its randomness seeded with `seed`), the services
    // and the views; no thread runs and nothing is shown until a frame is
    // attached and opened. Everything in `with` outlives the object.
    frame_content(parts with, std::uint32_t seed);
    // Stops the run's workers first.
    ~frame_content();

    // Shows the content in `frame` (which must outlive its attachment):
    // the grid's input acts on the browsing state and drags leave through
    // the frame's render window; makes the navigation panel and the pages.
    void attach(app_frame& frame);

    // The commands that keys and menus reach (null: none); they must
    // outlive the content or be unset first. Binds the viewer's, the test
    // view's, the about page's and the settings page's own maps in them.
    void set_commands(window_commands_i* commands);

    // What the window asks of the content; give it to the frame.
    frame_delegate& delegate();
    // How the content follows the browsing state.
    state_strategy& reactions();
    // Where the grid asks for thumbnails.
    thumbnail_requests_i& thumbnails();

    run_services& run();
    view_state& state();
    items_view& items();
    // True while the grid is the shown view.
    bool items_shown() const;
    // The photo editor.
    edit_content& editor();
    // The about and settings pages (made by attach); null before.
    about_view* about_page() const;
    settings_view* settings_page() const;
    // The media view and the media panel.
    media_view& viewer();
    media_control& panel();
    bool viewer_shown() const;
    // The navigation panel and its strip (made by attach); null before.
    navigation_panel* navigation() const;
    nav_status_bar* navigation_strip() const;
    // What the grid says while it lists nothing.
    std::string empty_text() const;

    // Opens what another start of the program was asked to open (a folder,
    // or a file in its folder); an empty or missing `argument` changes
    // nothing. True when something was opened.
    [[nodiscard]] bool open_argument(const std::string& argument);
    // Opens `argument` as open_argument does; a non-empty one that names
    // nothing is said in the window (the notice) instead.
    void open_or_tell(const std::string& argument);
    // Replaces how the window tells the user something (attach sets the
    // program's message box).
    void set_notice(std::function<void(const std::string& text)> notice);

private:
    std::unique_ptr<content_assembly> m_parts;
};

}  // namespace te
