// shell/frame_reactions.h: how the main window follows the browsing state.
// The state tells it what changed (state_strategy.h) and it reacts: new
// items have their folders watched, the grid laid out again and the items
// refreshed on a worker, so files the index lacks get their titles,
// durations and dates; another view becomes the render window's view and
// the navigation panel follows it; the display, the focus, the selection
// and playback refresh the media panel, toolbars, titles, screen saver and
// layout; full screen shows the media view.
// User-interface thread only, except request_indexing.
#pragma once

#include "foundation/no_copy.h"
#include "shell/state_strategy.h"

namespace platform {
class removable_volumes_i;
}

namespace te {

class app_context;
class app_frame;
class chrome_updates_i;
class frame_navigation;
class frame_views;
class run_services;
class settings;
class state_items_source;
class view_state;

class frame_reactions final : public state_strategy, public no_copy {
public:
    // What the reactions act on. The browsing state tells the object what
    // changed, so the object is made before it and the views: everything
    // here outlives the object, and is made before the state first tells
    // it anything.
    struct parts {
        app_context& context;
        settings& values;
        const platform::removable_volumes_i& volumes;
        run_services& run;
        view_state& state;
        state_items_source& source;  // told of a shown folder that is gone
        frame_views& views;
        frame_navigation& navigation;
        chrome_updates_i& chrome;
    };
    explicit frame_reactions(parts with) : m_parts(with) {}

    // Follows `frame` (which must outlive its attachment) from now on: its
    // full screen, watched folders, fonts and balloon.
    void attach(app_frame& frame) { m_frame = &frame; }

    // Entering full screen with nothing selected selects the first media
    // item, so that the media view shows something.
    bool toggle_full_screen() override;
    bool prompt_unsaved_changes(const search_t& target) override;
    void focus_changed() override;
    void release_textures() override;
    void update_layout() override;
    // Lists the cloud accounts on workers; listed items reach the shown
    // search (when it names no folder) and the panel's counts.
    void refresh_cloud_accounts() override;
    void fonts_changed() override;
    void display_changed(bool shown_item_changed, bool elements_changed) override;
    void media_state_changed() override;
    bool has_view(int mode) const override;
    void view_changed(int mode) override;
    void invalidate_layout() override;
    void items_changed(const search_t& shown, bool reset) override;
    void selection_changed() override;
    void tooltip_changed() override;
    void sort_changed() override;
    void request_indexing() override;
    folder_weights root_folders() const override;
    te::index_folders index_folders() override;
    int navigation_section() const override;
    void show_navigation_section(int section) override;
    // QApplication::beep.
    void beep() override;

private:
    // Posts a refresh of the shown items (read again when their files
    // changed since their last scan, folder summaries made anew) to a
    // worker; a newer request stops the older one.
    void refresh_shown_items();
    void select_first_media_item();
    void cloud_items_listed();

    parts m_parts;
    app_frame* m_frame = nullptr;
};

}  // namespace te
