// views/edit_view.h: te::edit_view, the photo editor. For the focused item
// it shows the picture turned and scaled so that the crop fills the view,
// lets the crop and its corners be dragged (edit_tools.h), turned in
// quarter turns and straightened, previews the colour sliders
// (color_preview.h), and saves over the file (with a backup) or as a new
// file (edit_saving.cpp). A video or audio item shows its picture with its
// name under it; only its metadata can be changed, in the side panel
// (edit_panel.h).
//
// How it is driven (user-interface thread):
//  1. activate() and every display_changed() load the focused item: a
//     photo's file is read whole; any other item's picture comes from the
//     host; a missing picture is replaced by the placeholder of its kind.
//     The edit state is loaded and the panel shown for the item.
//  2. Every change in the panel calls edits_changed(): the straighten
//     slider turns the crop, the colour sliders ask for a new preview.
//  3. render() computes the view transform, draws the picture, the crop
//     marks and the grid, and keeps the marks for tool_at().
//  4. Escape cancels (after asking whether to save the changes, when there
//     are any: back to the grid); Enter saves and closes.
#pragma once

#include "foundation/file_path.h"
#include "media/geometry.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/result.h"
#include "render/texture.h"
#include "views/color_preview.h"
#include "views/edit_geometry.h"
#include "views/edit_tools.h"
#include "views/view_base.h"

#include <cstdint>
#include <string>

namespace te {

class edit_host_i;
class edit_panel;
struct edit_state;

class edit_view final : public view_base {
public:
    // Toolbar and panel commands.
    static constexpr int save_and_close_id = 2040;
    static constexpr int save_as_id = 2041;
    static constexpr int save_previous_id = 2042;
    static constexpr int save_next_id = 2043;
    static constexpr int save_options_id = 2044;
    static constexpr int cancel_id = 2045;

    // Features-used bits of saves.
    static constexpr std::uint64_t feature_metadata = 1ull << 16;
    static constexpr std::uint64_t feature_picture = 1ull << 17;
    static constexpr std::uint64_t feature_video = 1ull << 18;
    static constexpr std::uint64_t feature_audio = 1ull << 19;

    // Everything outlives the view.
    edit_view(view_host_i& host, edit_host_i& edit_host, edit_state& state);
    ~edit_view() override;

    // The panel that shows for each loaded item (null: none).
    void set_panel(edit_panel* panel) { m_panel = panel; }

    // ---- view_base.

    // Builds the panel's controls, stores the view size, loads the focused
    // item and stops a slideshow or playing media.
    void activate(const pix::recti& view_rect) override;
    // Drops the picture and the preview (the file and the values stay).
    void deactivate() override;
    // Asks for the preview again.
    void view_changed(int mode) override;
    // Loads the focused item.
    void display_changed(bool shown_item_changed, bool elements_changed) override;
    // A corner handle or the crop, only while a photo is loaded.
    view_tool* tool_at(pix::pointi p) override;
    void render(render::canvas& target, view_tool* captured) override;
    void on_resize(const ui::measure_context& context, ui::window_pos& moves, const pix::recti& view_rect) override;
    // Plays or pauses the item's open video or audio.
    void on_mouse_down(pix::pointi p, key_state keys) override;
    // Escape cancels, Enter saves and closes.
    bool on_key_down(int key, key_state keys) override;
    // See edit_saving.cpp; true keeps the user in the view.
    bool prompt_unsaved_changes() override;
    void on_command(int id) override;

    // ---- Editing.

    // Applies the panel's values: straightens the crop (`straightening`:
    // the straighten slider is being dragged, so the grid shows), copies
    // the colour values and asks for the preview.
    void edits_changed(bool straightening = false);
    // Quarter turns and the two resets of the panel's buttons.
    void turn(bool clockwise);
    void reset_geometry();
    void reset_colors();
    // The crop becomes `r` (view pixels) mapped into the picture.
    void drag_crop(const pix::rectd& r, bool fit_inside, bool move_inside);
    // The crop in view pixels (of the last render).
    pix::rectd selection_bounds() const;
    // Back to the thumbnail grid with every picture change forgotten; with
    // unsaved changes, after the question of prompt_unsaved_changes (its
    // Cancel stays in the editor, the changes kept).
    void cancel();

    // ---- Saving (edit_saving.cpp).

    // True when the picture or the metadata differ from what was loaded.
    bool has_modifications() const;
    // The file a save to `destination` goes to: `destination` itself, or,
    // when the picture edits cannot be written in its format and the user
    // agrees, a JPEG beside it. A failure after the user was told: EINVAL
    // when the name is not valid (the text is the message shown),
    // ECANCELED when the user would not save as JPEG.
    [[nodiscard]] platform::result<file_path> check_destination(const file_path& destination);
    // Saves to `destination` on a worker while a busy pop-up shows. A
    // failure is shown to the user and given with the save's cause
    // (ENOTDIR, ENOSPC, ...); ECANCELED when the program closed first.
    [[nodiscard]] platform::result<void> save(const file_path& destination);
    void save_and_close();
    void save_as();
    void save_and_move(bool next);
    void save_options();

    // ---- What is loaded.

    edit_state& state() { return m_state; }
    const file_path& file() const { return m_file; }
    int kind() const { return m_kind; }
    const pix::image& picture() const { return m_picture; }
    const prop::set& properties() const { return m_properties; }
    // The placeholder kind shown in place of a missing picture; -1 when
    // the item's own picture shows.
    int placeholder_kind() const { return m_placeholder_kind; }
    // True while a photo's own picture is loaded (the crop tools apply).
    bool photo_loaded() const;
    pix::sizei picture_size() const { return {int(m_picture.width()), int(m_picture.height())}; }
    pix::sizei view_size() const { return m_view_size; }
    const matrixd& view_transform() const { return m_transform; }
    const crop_marks& marks() const { return m_marks; }
    const color_preview& preview() const { return m_preview; }
    // The transform and marks for the current crop and view size, as the
    // next render computes them (render does this first). While a tool
    // drags, the transform of the press is kept, so that the crop's edge
    // stays under the pointer; the picture is fitted to the new crop on
    // release.
    void update_marks();
    // Called by the tools at the press (true) and at the release or a
    // cancel (false).
    void hold_transform(bool held);

private:
    void load_focused();
    void release_buffers();
    void render_photo(render::canvas& target, int opacity);
    void render_other(render::canvas& target, int opacity);

    edit_host_i& m_edit_host;
    edit_state& m_state;
    edit_panel* m_panel = nullptr;
    pix::sizei m_view_size;
    matrixd m_transform;
    bool m_transform_held = false;
    crop_marks m_marks;
    file_path m_file;
    int m_kind = 0;
    int m_placeholder_kind = -1;
    pix::image m_picture;
    prop::set m_properties;
    color_preview m_preview;
    render::texture m_texture;
    bool m_texture_stale = true;
    edit_selection_tool m_selection_tool{*this};
    edit_handle_tool m_handle_tool{*this};
};

}  // namespace te
