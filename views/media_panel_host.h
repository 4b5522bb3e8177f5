// views/media_panel_host.h: what the media panel (views/media_control.h)
// and its information lines ask of the browsing state and the frame: the
// shown item and the selection, the open media and its clock, the
// slideshow, and the actions its parts run (play, search, select, flag,
// rate, seek, preview, window commands). The shell implements it over the
// browsing state; tests use a recording fake. User-interface thread only.
#pragma once

#include "media/av_session.h"
#include "media/surface.h"
#include "views/items_settings.h"

#include <functional>
#include <memory>

namespace ui {
class ui_elements;
}

namespace te {

class drawable_item;
class file_item;
class file_path;
class item_set;
struct search_t;

class media_panel_host_i {
public:
    virtual ~media_panel_host_i() = default;

    // ---- What is shown.

    // The item the media display shows; null when none.
    virtual std::shared_ptr<file_item> shown_item() const = 0;
    // The selected items.
    virtual const item_set& selected_items() const = 0;
    // The focused item; null when none.
    virtual std::shared_ptr<drawable_item> focused_item() const = 0;
    // The snapshot of the open media (no audio and no video: none is open).
    virtual const av_media_info& media_info() const = 0;
    // The playback clock's time, seconds.
    virtual double media_time() const = 0;
    // Media is open and playing.
    virtual bool media_plays() const = 0;
    // The slideshow runs; its ticks of the 125 ms timer since the last step;
    // the "SlideshowDelay" setting, seconds.
    virtual bool slideshow() const = 0;
    virtual int slideshow_ticks() const = 0;
    virtual int slideshow_delay() const = 0;
    virtual bool full_screen() const = 0;
    // The rating all selected files share, else 0.
    virtual int selected_rating() const = 0;
    // Some selected file carries both latitude and longitude.
    virtual bool selection_has_location() const = 0;
    // "ShowDuplicateMarkers" and "ShowSidecarMarkers".
    virtual marker_settings markers() const = 0;
    // "ShowRotated": photos are shown turned by their EXIF orientation.
    virtual bool show_rotated() const = 0;

    // ---- Actions.

    // Play/pause (the slideshow of photos).
    virtual void toggle_play() = 0;
    virtual void navigate(const search_t& target) = 0;
    // A plain click on `item`.
    virtual void select(const std::shared_ptr<drawable_item>& item) = 0;
    // The next media item after `from` (before it when not `forward`).
    virtual std::shared_ptr<drawable_item> next_item(const drawable_item* from, bool forward) const = 0;
    // `item`'s flag becomes `flag` (0 none, 1 for action, 2 for delete) at
    // once and is stored for its path.
    virtual void store_flag(file_item& item, int flag) = 0;
    // Sets `stars` (1..5) on the selection, or removes its rating for 0.
    virtual void rate_selection(int stars) = 0;
    // Runs window command `id` (download, open in the browser, the map).
    virtual void run_command(int id) = 0;
    virtual void toggle_full_screen() = 0;
    // Switches the "show_media_tools" setting and lays the frame out.
    virtual void toggle_media_tools() = 0;
    // Opens the editor (view mode 3) unless it is shown.
    virtual void edit_shown_item() = 0;
    // Shows `path` in the desktop's file manager.
    virtual void show_in_folder(const file_path& path) = 0;
    // Plays audio track `id` of the open media from where it stands.
    virtual void choose_audio_track(int id) = 0;
    // Seeks the player to `seconds`; `preview` while the scrubber is held.
    virtual void seek(double seconds, bool preview) = 0;
    // Asks for the preview frame at `offset` of `width` along the shown
    // video; `done` runs on the user-interface thread once it is there.
    virtual void request_preview(int offset, int width, std::function<void()> done) = 0;
    // The last preview frame; invalid when none.
    virtual const pix::surface& preview_frame() const = 0;
    virtual void release_preview_decoder() = 0;
    // Appends the rich tooltip of window command `id`.
    virtual void command_tooltip(ui::ui_elements& out, int id) = 0;
    // The balloon is made anew for the pointer where it is now (a new
    // preview frame while the scrubber is dragged); nothing by default.
    virtual void tooltip_changed() {}
};

}  // namespace te
