// shell/frame_hooks.h: what the main frame asks of the browsing state and
// its chrome: the reactions of the wait registry, the idle refresh of the
// toolbar and the question whether closing may go ahead. The defaults do
// nothing (and let every close go ahead), so the frame runs before the
// browsing state exists. User-interface thread only.
#pragma once

#include <string>

namespace te {

class frame_hooks {
public:
    virtual ~frame_hooks() = default;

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
    // True when the user chose to keep unsaved changes: the window stays.
    virtual bool keep_open_for_unsaved_changes() { return false; }
    // The search shown at exit, saved as the settings value "Address";
    // false (the saved value kept) when there is none.
    virtual bool address(std::string& /*out*/) const { return false; }
};

}  // namespace te
