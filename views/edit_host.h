// views/edit_host.h: what the photo editor needs of the browsing state and
// the frame around it: the focused item to edit, playback of a video or
// audio item, what to show after a save, the two save settings, the window
// its dialogs belong to, and the run's worker queues (job_poster_i). The
// shell implements it; tests hand in a fake. User-interface thread only,
// except post_job's jobs, which run on a worker and post back with post_ui.
#pragma once

#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "views/color_preview.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace te {

class app_context;

// The item the editor edits.
struct edit_item {
    file_path path;
    int kind = 0;          // file_kind: 1 photo, 2 video, 3 audio, else other
    prop::set properties;  // as the item holds them
    pix::image picture;    // what the display shows of a video or audio item; may be empty
};

class edit_host_i : public job_poster_i {
public:
    // The browsing state's focused item; none when nothing is focused.
    [[nodiscard]] virtual std::optional<edit_item> focused_item() = 0;
    // The built-in placeholder picture of file kind `kind` (other kinds:
    // the one for everything else).
    virtual pix::image placeholder(int kind) = 0;

    // True when the focused item's video or audio is open in the player.
    virtual bool media_open() const = 0;
    virtual void toggle_play() = 0;
    // Stops a running slideshow and pauses playing media.
    virtual void stop_playing() = 0;

    // After a save: the current search opened again, the display rebuilt.
    virtual void reopen() = 0;
    // After a save as: `path` shown in its folder.
    virtual void open_path(const file_path& path) = 0;
    // Selects the next (or previous) media item after the focused one and
    // opens the search again; false when there is none.
    [[nodiscard]] virtual bool move_focus(bool forward) = 0;

    // "CreateOriginals" and "Quality" (0..100).
    virtual bool create_originals() const = 0;
    virtual int quality() const = 0;
    virtual void set_save_options(bool create_originals, int quality) = 0;
    // ORs `bits` into the features-used word.
    virtual void record_features(std::uint64_t bits) = 0;

    // The text of application message `id` ("%s" placeholders unfilled).
    virtual std::string message_text(int id) const = 0;
    // The window the editor's pop-ups belong to (may be null).
    virtual QWidget* dialog_parent() = 0;
    // The run's context, whose loop the editor's pop-ups wait in.
    virtual const app_context& context() = 0;
    // Keeps the player off the shown media's file while the result lives.
    virtual std::shared_ptr<void> release_file() = 0;
};

}  // namespace te
