// shell/frame_navigation.h: the main window's navigation panel and the
// strip of section buttons under it, filled from the browsing state, the
// index, the settings and the drives; and the weighted root locations the
// search box's suggestions start from. The panel's counts run on a worker
// over the indexed folders of the panel's last fill.
// User-interface thread only, except the counts' read of those folders.
#pragma once

#include "foundation/no_copy.h"
#include "shell/root_folders.h"

#include <memory>
#include <mutex>

namespace platform {
class removable_volumes_i;
}

namespace te {

class app_frame;
class chrome_updates_i;
class command_slot;
class frame_views;
class nav_status_bar;
class navigation_panel;
class run_services;
class settings;
class view_state;
struct index_folders;
struct navigation_inputs;

class frame_navigation final : public no_copy {
public:
    // What the panel reads and asks; all of it is made first and outlives
    // the object.
    struct parts {
        view_state& state;
        const settings& values;
        const platform::removable_volumes_i& volumes;
        run_services& run;             // its index counts the entries
        frame_views& views;            // the shown view's page links
        chrome_updates_i& chrome;      // lays the window out after a refill
        const command_slot& commands;  // the strip's buttons
    };
    explicit frame_navigation(parts with) : m_parts(with) {}
    ~frame_navigation();

    // Makes the panel and its strip as children of `frame` and hands them
    // to it.
    void attach(app_frame& frame);

    // Null before attach.
    navigation_panel* panel() const { return m_panel; }
    nav_status_bar* strip() const { return m_strip; }

    // What the panel lists now; also keeps the indexed folders its counts
    // are taken over (the folders a search without folders searches).
    navigation_inputs inputs_now() const;
    // The weighted root locations: the shown search's sub-folders, "/" and
    // the removable drives, the home and user folders, the indexed
    // folders, the recent and visited folders, where results and imports go.
    folder_weights root_folders() const;

    // The panel marks the shown search and counts its entries anew.
    void refresh();
    // Fills the panel anew for the shown view (the drives listed as mounted
    // now) and lays the window out again.
    void repopulate();
    // The shown view is `mode`: the panel is filled for it when it was
    // filled for another.
    void follow_view(int mode);
    // What the panel lists (navigation_kind); 0 before attach.
    int section() const;
    // Lists `section` (folders to tags; others change nothing), checks its
    // button and lays the window out.
    void show_section(int section);

private:
    parts m_parts;
    navigation_panel* m_panel = nullptr;  // a child of the frame
    nav_status_bar* m_strip = nullptr;    // a child of the frame
    // The indexed folders of the panel's last fill, read by its counts on
    // a worker; m_counted_lock guards the pointer.
    mutable std::mutex m_counted_lock;
    mutable std::shared_ptr<const te::index_folders> m_counted_folders;
    int m_mode = -1;  // the view the panel was filled for
};

}  // namespace te
