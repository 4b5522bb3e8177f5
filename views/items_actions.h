// views/items_actions.h: what the thumbnail grid's keys, mouse and tools ask
// of the browsing state and the frame: the shown items and the focus, the
// selection rules, opening and playing, browsing back and forward, storing
// the grid's two settings, handing a drag of files to the desktop, and
// taking files and pictures dropped onto the grid.
// The browsing state implements items_actions_i; tests use a recording
// fake. User-interface thread only.
#pragma once

#include "catalogue/item_set.h"
#include "media/geometry.h"
#include "views/items_settings.h"

#include <memory>
#include <string>
#include <vector>

class QMimeData;

namespace render {
class canvas;
}

namespace te {

class drawable_item;
class zoom_inset;
struct zoom_subject;

class items_actions_i {
public:
    virtual ~items_actions_i() = default;

    // The shown items (folders, then files); their places are where the
    // grid shows them (content pixels).
    virtual const item_set& shown_items() const = 0;
    // The selected items.
    virtual const item_set& selected_items() const = 0;
    // The focused item, or null.
    virtual std::shared_ptr<drawable_item> focused_item() const = 0;
    // True while the focus is only where a new list put it (its first
    // item), before anything was selected.
    virtual bool focus_unvisited() const { return false; }
    // The item the media display shows, or null.
    virtual std::shared_ptr<drawable_item> displayed_item() const = 0;

    // The click rule on `item`: plain selects only it, `toggle` flips it,
    // `extend` selects the range from the anchor; it becomes the focus.
    virtual void select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend) = 0;
    // Selects exactly `items` (a group's), replacing the selection.
    virtual void select_items(const std::vector<std::shared_ptr<drawable_item>>& items) = 0;
    // The next photo, video or audio item after `from` (before it when not
    // `forward`), wrapping; null when the list has none.
    virtual std::shared_ptr<drawable_item> next_item(const drawable_item* from, bool forward) const = 0;

    // Stops a running slideshow (nothing when none runs).
    virtual void stop_slideshow() = 0;
    // Opens `item`: a folder is navigated to, other files go to the desktop.
    virtual void open(drawable_item& item) = 0;
    // Plays or pauses the shown media (a photo, video or audio item).
    virtual void toggle_play() = 0;
    // Stops a running slideshow and pauses playing media.
    virtual void stop_playing() = 0;
    // True while a slideshow runs or the shown media plays.
    virtual bool playing() const = 0;

    // ---- The media display in the side panel.

    // Arranges the display's pictures in `content` (view pixels) of a view
    // of `view` pixels; returns where they go, one rectangle per picture
    // (none when the arrangement gave no rectangle to each).
    virtual std::vector<pix::recti> place_media(const pix::recti& content, pix::sizei view) = 0;
    // Draws the media display.
    virtual void render_media(render::canvas& canvas) = 0;
    // Where the display's first picture stands now; empty when nothing is
    // displayed.
    virtual pix::recti media_rect() const = 0;
    // The pointer moved to `offset` of `width` pixels along a local video's
    // cell: its thumbnail shows the frame there.
    virtual void preview_hover(const std::shared_ptr<drawable_item>& item, int offset, int width) = 0;
    // The pointer left every item: the preview decoder may close its file.
    virtual void release_preview_decoder() = 0;
    // One step back or forward in the browse history; false when there is
    // none.
    virtual bool browse(bool forward) = 0;

    // The grid's settings as stored now.
    virtual items_view_settings items_settings() const = 0;
    // The grid's settings changed by the user ("ItemsScale" 0..7,
    // "ItemSplitter" in ten-thousandths of the width): store them.
    virtual void store_items_settings(int items_scale, int item_splitter) = 0;

    // Hands `data` to the desktop as a drag offering `effects` (drop-effect
    // bits); returns when it ends, with the effect the target took
    // (drop_none when cancelled or dropped nowhere). The caller's press has
    // then ended.
    virtual int drag_out(std::unique_ptr<QMimeData> data, int effects) = 0;

    // ---- Drops onto the grid (files or a picture from another program or
    // from the grid itself). `data` lives for the call only.

    // True when the shown search names at least one folder.
    virtual bool search_names_folders() const = 0;
    // Copies (drop_copy) or moves (drop_move) the files `data` offers, with
    // their sidecars and never over an existing file, into `folder` (the
    // current folder when empty) while the shown media lets go of them;
    // failures are told to the user. Returns the effect carried out.
    virtual int drop_files(const QMimeData& data, const std::string& folder, int effect) = 0;
    // Saves the picture `data` offers as a new PNG named "Dropped" (or the
    // next free numbered name) in the current folder; false when none was
    // saved (the user was told why).
    virtual bool drop_picture(const QMimeData& data) = 0;
    // Shows the first file `data` offers in the media display.
    virtual void show_dropped_file(const QMimeData& data) = 0;

    // A tool began (+1) or ended (-1) holding the pointer for a drag; the
    // frame shows no hover tooltip while any does.
    virtual void count_tool_drag(int delta) = 0;

    // The zoom inset of the shown photo (null: none) and what it shows.
    virtual zoom_inset* zoom() = 0;
    virtual zoom_subject zoomed_photo() const = 0;
    // Whether the shown photo is seen at 100 % following the pointer in the
    // inset; changing it lays the frame out again.
    virtual bool zooming() const = 0;
    virtual void set_zooming(bool on) = 0;
    virtual bool full_screen() const = 0;
    // The picture point shown at the centre of the 100 % view (offsets
    // from the picture's centre, picture pixels); lays the frame out again.
    virtual void set_zoom_point(pix::pointi offset) = 0;
    virtual pix::pointi zoom_point() const = 0;
};

// Nothing shown or selected; every action ignored, every drag refused.
// Tests derive from it to answer a few.
class null_items_actions : public items_actions_i {
public:
    const item_set& shown_items() const override { return m_empty; }
    const item_set& selected_items() const override { return m_empty; }
    std::shared_ptr<drawable_item> focused_item() const override { return nullptr; }
    std::shared_ptr<drawable_item> displayed_item() const override { return nullptr; }
    void select(const std::shared_ptr<drawable_item>&, bool, bool) override {}
    void select_items(const std::vector<std::shared_ptr<drawable_item>>&) override {}
    std::shared_ptr<drawable_item> next_item(const drawable_item*, bool) const override { return nullptr; }
    void stop_slideshow() override {}
    void open(drawable_item&) override {}
    void toggle_play() override {}
    void stop_playing() override {}
    bool playing() const override { return false; }
    std::vector<pix::recti> place_media(const pix::recti&, pix::sizei) override { return {}; }
    void render_media(render::canvas&) override {}
    pix::recti media_rect() const override { return {}; }
    void preview_hover(const std::shared_ptr<drawable_item>&, int, int) override {}
    void release_preview_decoder() override {}
    bool browse(bool) override { return false; }
    items_view_settings items_settings() const override { return {}; }
    void store_items_settings(int, int) override {}
    int drag_out(std::unique_ptr<QMimeData>, int) override { return 0; }
    bool search_names_folders() const override { return false; }
    int drop_files(const QMimeData&, const std::string&, int) override { return 0; }
    bool drop_picture(const QMimeData&) override { return false; }
    void show_dropped_file(const QMimeData&) override {}
    void count_tool_drag(int) override {}
    zoom_inset* zoom() override { return nullptr; }
    zoom_subject zoomed_photo() const override;
    bool zooming() const override { return false; }
    void set_zooming(bool) override {}
    bool full_screen() const override { return false; }
    void set_zoom_point(pix::pointi) override {}
    pix::pointi zoom_point() const override { return {}; }

private:
    item_set m_empty;
};

}  // namespace te
