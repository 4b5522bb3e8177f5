// shell/frame_views.h: the views the main window can show and which one it
// shows. The grid, the media view (with the one media panel), the photo
// editor and, when the self-test's data folder is there, the test view are
// made with the object; the about and settings pages when a frame is
// attached. The browsing state switches to no other view. At most one view
// is shown; switching deactivates the old one, places the render window
// for the new mode and activates the new one in it.
// User-interface thread only.
#pragma once

#include "foundation/no_copy.h"
#include "views/items_view.h"

#include <functional>
#include <memory>

namespace te {

class about_view;
class app_context;
class app_frame;
class command_slot;
class edit_content;
class media_control;
class media_view;
class page_view;
class run_services;
class settings;
class settings_page_services;
class settings_view;
class state_media_panel;
class view_base;
class view_state;

class frame_views final : public no_copy {
public:
    // What the views are made on; all of it is made first and outlives
    // the object.
    struct parts {
        app_context& context;
        settings& values;
        run_services& run;
        view_state& state;
        items_source_i& source;      // what the grid lists
        items_metrics_i& metrics;    // how the grid measures
        thumbnail_requests_i& thumbnails;
        const command_slot& commands;
    };
    // What the settings page asks of the rest of the content.
    struct page_requests {
        std::function<void()> page_left;         // reopen, display, cloud listings
        std::function<void()> request_indexing;
    };

    // Makes the grid, the editor, the media panel and view and the test
    // view.
    explicit frame_views(parts with);
    ~frame_views();

    // Gives the editor its panel in `frame`, where the views are switched
    // from now on (`frame` must outlive its attachment).
    void attach(app_frame& frame);
    // Makes the about and settings pages in `frame` (after the navigation
    // panel, which they stack above); the settings page asks `requests`.
    void make_pages(app_frame& frame, page_requests requests);

    items_view& items() { return m_items; }
    edit_content& editor() { return *m_edit; }
    media_view& viewer() { return *m_viewer; }
    media_control& panel() { return *m_panel; }
    // Null without the self-test's data folder.
    view_base* tests() const { return m_tests.get(); }
    // Null before attach.
    about_view* about_page() const { return m_about.get(); }
    settings_view* settings_page() const { return m_settings_page.get(); }

    bool items_shown() const { return m_items_active; }
    bool viewer_shown() const { return m_viewer_active; }
    bool editor_shown() const { return m_edit_active; }
    // True for the items view, the media view, the photo editor, the about
    // and settings pages, and the test view when there is one.
    bool has_view(int mode) const;
    // False while a page shows: pages show their own widgets.
    bool uses_render() const { return m_page_mode == 0; }

    // The view receiving input and drawing: the grid, the viewer, the
    // editor, the test view, a page or none.
    view_base* active_view();
    // The shown page, or null.
    page_view* active_page() const;

    // Deactivates the shown view and activates the one of `mode` (a frame
    // must be attached); between the two `lay_out` places the frame's
    // children for the new mode. The editor hears of a mode it stays in.
    void switch_view(int mode, const std::function<void()>& lay_out);

    // The shown editor or grid asks about unsaved changes; true means stay.
    bool keep_open_for_unsaved_changes();

private:
    // Whether the view of `mode` is the shown one.
    bool shows(int mode) const;
    // The view of `mode` becomes the shown one; the flags only.
    void mark_shown(int mode);
    // Activates the shown view in the render window; `page_had_keys`: the
    // keyboard left with a page and goes to the render window.
    void activate_shown(bool page_had_keys);

    parts m_parts;
    app_frame* m_frame = nullptr;
    items_view m_items;
    std::unique_ptr<edit_content> m_edit;
    std::unique_ptr<view_base> m_tests;  // null without test data
    std::unique_ptr<state_media_panel> m_panel_host;
    std::unique_ptr<media_control> m_panel;
    std::unique_ptr<media_view> m_viewer;
    std::unique_ptr<settings_page_services> m_page_services;  // made by attach
    std::unique_ptr<about_view> m_about;                      // made by attach
    std::unique_ptr<settings_view> m_settings_page;           // made by attach
    bool m_items_active = false;
    bool m_edit_active = false;
    bool m_viewer_active = false;
    bool m_tests_active = false;
    int m_page_mode = 0;  // the shown page's view mode, 0 while none
};

}  // namespace te
