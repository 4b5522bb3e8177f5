/*
 * Joins a view of items and media to the rest of the program: requests about selection, playback
 * and navigation go to the matching part of view_state, and display options come from the shared
 * settings. The zoom flag and zoom point are kept here; a change to either requests a layout, and
 * place_media then feeds both into the arrangement. Dropped data goes through a ui::data_client,
 * and when files or a picture were taken in, the navigation is told to show the result.
 */
#include "shell/state_items_actions.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "shell/media_release_guard.h"
#include "shell/settings_values.h"
#include "views/display_arrangement.h"
#include "views/texture_state.h"
#include "shell/view_state.h"
#include "views/desktop_drag.h"
#include "views/view_events.h"
#include "views/zoom_inset.h"

#include <QMimeData>
#include <QWidget>

namespace te {

// An empty `tell` is replaced by message boxes over the window of the drag source. That window is
// looked up once, here, so the widget should already sit in its final window when this object is
// made.
state_items_actions::state_items_actions(view_state& state, settings& values, QWidget& drag_source,
                                         ui::message_sink tell)
    : m_state(state), m_values(values), m_drag_source(drag_source),
      m_tell(tell ? std::move(tell) : ui::message_box_over(state.context(), drag_source.window()))
{
}

const item_set& state_items_actions::shown_items() const
{
    return m_state.selection().items();
}

const item_set& state_items_actions::selected_items() const
{
    return m_state.selection().selected();
}

std::shared_ptr<drawable_item> state_items_actions::focused_item() const
{
    return m_state.selection().focus();
}

bool state_items_actions::focus_unvisited() const
{
    return m_state.selection().focus_unvisited();
}

std::shared_ptr<drawable_item> state_items_actions::displayed_item() const
{
    return m_state.media().shown_item();
}

void state_items_actions::select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend)
{
    m_state.selection().select(item, toggle, extend);
}

void state_items_actions::select_items(const std::vector<std::shared_ptr<drawable_item>>& items)
{
    m_state.selection().select_items(items, /*extend=*/false);
}

std::shared_ptr<drawable_item> state_items_actions::next_item(const drawable_item* from, bool forward) const
{
    return m_state.selection().next_item(from, forward);
}

void state_items_actions::stop_slideshow()
{
    m_state.media().stop_slideshow();
}

void state_items_actions::open(drawable_item& item)
{
    item.open(m_state.actions());
}

void state_items_actions::toggle_play()
{
    m_state.playback().toggle_play();
}

void state_items_actions::stop_playing()
{
    m_state.playback().stop_playing();
}

// A running slideshow counts as playing even while the item on show does not play by itself.
bool state_items_actions::playing() const
{
    return m_state.media().slideshow() || m_state.media().plays();
}

std::vector<pix::recti> state_items_actions::place_media(const pix::recti& content, pix::sizei view)
{
    media_display& media = m_state.media();
    // The display learns its panel size before the elements are laid out in the same content area.
    media.set_panel_size({content.width(), content.height()});
    display_fit fit;
    fit.scale_up = m_values.scale_up.load();
    // This is where the values kept by set_zooming and set_zoom_point take effect, which is why
    // both of them request a layout.
    fit.zooming = m_zooming;
    fit.zoom_point = m_zoom_point;
    fit.view = view;
    arrangement placed =
        lay_out_display(media.elements(), m_state.playback().services(), content, fit, m_values.show_rotated.load());
    // The caller gets one rectangle for each element or none at all, so it can pair them by index:
    // two rectangles for three elements give an empty list.
    if (placed.rects.size() != media.elements().size())
        return {};
    // A member of a local is not moved by a plain return, so std::move spares a copy of the list.
    return std::move(placed.rects);
}

void state_items_actions::render_media(render::canvas& canvas)
{
    m_state.playback().render_media(canvas);
}

pix::recti state_items_actions::media_rect() const
{
    return m_state.media().rect();
}

void state_items_actions::preview_hover(const std::shared_ptr<drawable_item>& item, int offset, int width)
{
    // The cast gives null for a null item and for one that is no file_item. Only a video of local
    // origin goes on to the grab; for the rest the call does nothing.
    auto file = std::dynamic_pointer_cast<file_item>(item);
    if (file && file->kind == file_kind::video && file->origin == origin_local)
        m_state.playback().grab_hover_preview(file, offset, width);
}

void state_items_actions::release_preview_decoder()
{
    m_state.playback().release_preview_decoder();
}

bool state_items_actions::browse(bool forward)
{
    return forward ? m_state.navigation().browse_forward() : m_state.navigation().browse_back();
}

// The fields are separate atomic loads, not one snapshot taken under a lock.
items_view_settings state_items_actions::items_settings() const
{
    items_view_settings grid;
    grid.items_scale = m_values.items_scale;
    grid.item_splitter = m_values.item_splitter;
    grid.markers.duplicates = m_values.show_duplicate_markers;
    grid.markers.sidecars = m_values.show_sidecar_markers;
    grid.markers.highlight_large = m_values.highlight_large_items;
    return grid;
}

void state_items_actions::store_items_settings(int items_scale, int item_splitter)
{
    m_values.items_scale = items_scale;
    m_values.item_splitter = item_splitter;
}

// Ownership of the data passes on to the drag, so the caller has nothing left to free.
int state_items_actions::drag_out(std::unique_ptr<QMimeData> data, int effects)
{
    return run_desktop_drag(m_drag_source, std::move(data), effects);
}

bool state_items_actions::search_names_folders() const
{
    return !m_state.navigation().search().selectors.empty();
}

int state_items_actions::drop_files(const QMimeData& data, const std::string& folder, int effect)
{
    // An empty folder stands for a drop on the view itself, which goes to the current folder.
    const std::string target = folder.empty() ? m_state.navigation().current_folder().str() : folder;
    int done = drop_none;
    {
        // The inner block bounds the guard's life: it is held while files are copied or moved and
        // is gone before reopen() runs.
        const media_release_guard files_change(m_state.context());
        done = ui::data_client(data, m_tell).copy_or_move_files(target, effect);
    }
    // A drop that did nothing leaves the view as it is.
    if (done != drop_none)
        m_state.navigation().reopen();
    return done;
}

bool state_items_actions::drop_picture(const QMimeData& data)
{
    // The folder is read once, so the place the picture is saved in and the path shown afterwards
    // agree.
    const folder_path folder = m_state.navigation().current_folder();
    const platform::result<std::string> saved = ui::data_client(data, m_tell).paste_picture(folder.str(), "Dropped");
    if (!saved)
        return false;
    show_new_file(file_path(folder, *saved));
    return true;
}

void state_items_actions::show_new_file(const file_path& file)
{
    // Builds the search that names just the file's folder. When the current search equals it, the
    // file's path is opened; a search with anything more to it, such as a second folder, is
    // reopened instead of being replaced.
    search_t folder_alone;
    folder_alone.selectors.push_back(item_selector{file.folder()});
    if (m_state.navigation().search().compare(folder_alone) == 0)
        (void)m_state.navigation().open_path(file);
    else
        m_state.navigation().reopen();
}

void state_items_actions::show_dropped_file(const QMimeData& data)
{
    const str::uri_paths offered = ui::data_client(data, m_tell).files();
    if (offered.paths.empty())
        return;
    // Only the first path counts: of three files dropped together, the other two are ignored.
    const file_path dropped(offered.paths.front());
    for (const auto& file : m_state.selection().items().files) {
        // Paths are compared as text. A file already among the shown items is just selected, with
        // no navigation; one that is not found goes to open_path after the loop.
        if (file->path().str() == dropped.str()) {
            m_state.selection().select(file, /*toggle=*/false, /*extend=*/false);
            return;
        }
    }
    (void)m_state.navigation().open_path(dropped);  // a missing folder changes nothing
}

zoom_inset* state_items_actions::zoom()
{
    return &m_state.fades().zoom();
}

zoom_subject state_items_actions::zoomed_photo() const
{
    zoom_subject photo;
    const media_display& media = m_state.media();
    // The tests guard the reads after them: no kind is read from a null item and no front() is
    // taken of an empty list.
    if (!media.shown_item() || media.shown_item()->kind != file_kind::photo || media.elements().empty())
        return photo;
    const texture_state& shown = *media.elements().front();
    photo.is_photo = true;
    photo.pixel_size = media.pixel_size();
    photo.shown = media.rect();
    // The turn of the picture the inset magnifies (an upright thumbnail
    // until the photo itself has loaded).
    photo.orientation = shown.drawn_orientation(m_values.show_rotated.load());
    // The setting is already worked into the orientation above, so a fixed true keeps it from
    // being applied a second time.
    photo.show_rotated = true;
    // Borrowed from the texture state, so the subject must not be kept beyond that element's life.
    photo.picture = &shown.picture;
    return photo;
}

void state_items_actions::set_zooming(bool on)
{
    m_zooming = on;
    m_state.request_layout();
}

bool state_items_actions::full_screen() const
{
    return m_state.window().full_screen();
}

void state_items_actions::set_zoom_point(pix::pointi offset)
{
    // Stored ahead of the request, so the next place_media call lays the media out around the new
    // point.
    m_zoom_point = offset;
    m_state.request_layout();
}

}  // namespace te
