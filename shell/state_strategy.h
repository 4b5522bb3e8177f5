// shell/state_strategy.h: how the browsing state tells the shell what it
// must show. The browsing state never touches a window: when the view, the
// items, the focus, the selection or the media change it calls one of these
// operations, and the main frame reacts (switches the view, lays out,
// refreshes panels and tooltips, watches folders). null_state_strategy
// does nothing, for self-tests and tools. User-interface thread only, except
// request_indexing, which only signals an event.
#pragma once

#include "catalogue/index_folders.h"
#include "shell/root_folders.h"

namespace te {

struct search_t;

class state_strategy {
public:
    virtual ~state_strategy() = default;

    // Enters or leaves full screen; true when the window is full screen now.
    virtual bool toggle_full_screen() = 0;
    // Asks the active view whether it may be left for `target` (it may ask
    // the user about unsaved changes); true means stay where you are.
    virtual bool prompt_unsaved_changes(const search_t& target) = 0;
    // The focused item changed: refresh the media panel, scroll it into view.
    virtual void focus_changed() = 0;
    // Let go of every texture of the media display and the grid.
    virtual void release_textures() = 0;
    // Lay the frame and its views out again.
    virtual void update_layout() = 0;
    // Refresh the listings of the cloud accounts.
    virtual void refresh_cloud_accounts() = 0;
    // The font size changed.
    virtual void fonts_changed() = 0;
    // The media display changed: the shown item, its elements, or neither
    // (then only the view, toolbar, tooltip and layout are refreshed).
    virtual void display_changed(bool shown_item_changed, bool elements_changed) = 0;
    // Playback started, paused or stopped: the screen saver and the layout.
    virtual void media_state_changed() = 0;
    // True when the program has a view for `mode` (te::view_mode): the
    // browsing state switches to no other.
    virtual bool has_view(int mode) const = 0;
    // Show the view of `mode` (one has_view allows) and refresh titles,
    // status bar, navigation panel and layout.
    virtual void view_changed(int mode) = 0;
    // Same as update_layout.
    virtual void invalidate_layout() = 0;
    // A new result is shown for `shown`, whose folders are to be watched for
    // changes; `reset` (a new search, not a reload) scrolls to the top.
    virtual void items_changed(const search_t& shown, bool reset) = 0;
    // The selection changed: refresh the media panel.
    virtual void selection_changed() = 0;
    // The hover tooltip must be built again.
    virtual void tooltip_changed() = 0;
    // The sort order changed.
    virtual void sort_changed() = 0;
    // Start an indexing pass. Any thread.
    virtual void request_indexing() = 0;
    // The weighted root locations that the navigation panel and the
    // search box offer (shell/root_folders.h); empty without a panel.
    virtual folder_weights root_folders() const = 0;
    // The folders the indexer covers and the ones it leaves out, from the
    // settings (Linux has no public folders to add).
    virtual te::index_folders index_folders() = 0;
    // What the navigation panel lists (navigation_kind: 1 folders, 2 dates,
    // 3 places, 4 artists, 5 tags); 0 when there is no panel.
    virtual int navigation_section() const = 0;
    // Lists `section` in the navigation panel, checks its button under the
    // panel and lays the window out.
    virtual void show_navigation_section(int section) = 0;
    // Sounds the desktop's short warning sound (Back on the first entry of
    // the history, Forward on the last).
    virtual void beep() = 0;
};

// Reacts to nothing: never full screen, never refuses a navigation, indexes
// no folders. Tools and tests derive from it to hear a few operations.
class null_state_strategy : public state_strategy {
public:
    bool toggle_full_screen() override { return false; }
    bool prompt_unsaved_changes(const search_t&) override { return false; }
    void focus_changed() override {}
    void release_textures() override {}
    void update_layout() override {}
    void refresh_cloud_accounts() override {}
    void fonts_changed() override {}
    void display_changed(bool, bool) override {}
    void media_state_changed() override {}
    bool has_view(int) const override { return true; }
    void view_changed(int) override {}
    void invalidate_layout() override {}
    void items_changed(const search_t&, bool) override {}
    void selection_changed() override {}
    void tooltip_changed() override {}
    void sort_changed() override {}
    void request_indexing() override {}
    folder_weights root_folders() const override { return {}; }
    te::index_folders index_folders() override { return {}; }
    int navigation_section() const override { return 0; }
    void show_navigation_section(int) override {}
    void beep() override {}
};

}  // namespace te
