/*
 * Answers what a grid of items asks of the program by passing each request on to the part of
 * view_state that knows it: the selection, the media display, the navigation or the fades. Grid
 * settings are read from and written straight to the shared settings object. The only state
 * changed here is the zoom flag and the zoom point, and each change asks for a new layout.
 */
#include "shell/state_grid_actions.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "shell/settings_values.h"
#include "shell/texture_state.h"
#include "shell/view_state.h"
#include "views/desktop_drag.h"
#include "views/zoom_inset.h"

#include <QMimeData>

namespace te {

// A QWidget cannot be copied, so the drag source must outlive this object: drag_out still uses it.
state_grid_actions::state_grid_actions(view_state& state, settings& values, QWidget& drag_source)
    : m_state(state), m_values(values), m_drag_source(drag_source)
{
}

const item_set& state_grid_actions::shown_items() const
{
    return m_state.selection().items();
}

const item_set& state_grid_actions::selected_items() const
{
    return m_state.selection().selected();
}

std::shared_ptr<drawable_item> state_grid_actions::focused_item() const
{
    return m_state.selection().focus();
}

std::shared_ptr<drawable_item> state_grid_actions::displayed_item() const
{
    return m_state.media().shown_item();
}

void state_grid_actions::select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend)
{
    m_state.selection().select(item, toggle, extend);
}

void state_grid_actions::select_items(const std::vector<std::shared_ptr<drawable_item>>& items)
{
    m_state.selection().select_items(items, /*extend=*/false);
}

std::shared_ptr<drawable_item> state_grid_actions::next_item(const drawable_item* from, bool forward) const
{
    return m_state.selection().next_item(from, forward);
}

void state_grid_actions::stop_slideshow()
{
    m_state.media().stop_slideshow();
}

void state_grid_actions::open(drawable_item& item)
{
    item.open(m_state.actions());
}

bool state_grid_actions::browse(bool forward)
{
    return forward ? m_state.navigation().browse_forward() : m_state.navigation().browse_back();
}

// Each value is loaded from its own atomic without a common lock, so a change made meanwhile may
// show in some fields and not in others.
items_view_settings state_grid_actions::grid_settings() const
{
    items_view_settings grid;
    grid.items_scale = m_values.items_scale;
    grid.item_splitter = m_values.item_splitter;
    grid.markers.duplicates = m_values.show_duplicate_markers;
    grid.markers.sidecars = m_values.show_sidecar_markers;
    grid.markers.highlight_large = m_values.highlight_large_items;
    return grid;
}

// Changes the values in memory only; they reach the settings file with the save at exit.
void state_grid_actions::store_grid_settings(int items_scale, int item_splitter)
{
    m_values.items_scale = items_scale;
    m_values.item_splitter = item_splitter;
}

int state_grid_actions::drag_out(std::unique_ptr<QMimeData> data, int effects)
{
    return run_desktop_drag(m_drag_source, std::move(data), effects);
}

// Points into the fades of the view state, so it is not null and the caller must not delete it.
zoom_inset* state_grid_actions::zoom()
{
    return &m_state.fades().zoom();
}

zoom_subject state_grid_actions::zoomed_photo() const
{
    zoom_subject photo;
    const media_display& media = m_state.media();
    // The order matters: the item is tested before its kind is read, and the elements before
    // front() is used below. Without a shown photo the subject goes back with its defaults.
    if (!media.shown_item() || media.shown_item()->kind != file_kind::photo || media.elements().empty())
        return photo;
    const texture_state& shown = *media.elements().front();
    photo.is_photo = true;
    photo.pixel_size = media.pixel_size();
    photo.shown = media.rect();
    photo.orientation = shown.orientation;
    photo.show_rotated = m_values.show_rotated.load();
    // The picture is pointed to, not copied, so the subject is good only while this texture state
    // lives; fetch it anew rather than keep it.
    photo.picture = &shown.picture;
    return photo;
}

void state_grid_actions::set_zooming(bool on)
{
    // The flag is stored before the layout is requested, so a layout that runs at once already
    // finds the new value.
    m_zooming = on;
    m_state.request_layout();
}

bool state_grid_actions::full_screen() const
{
    return m_state.window().full_screen();
}

void state_grid_actions::set_zoom_point(pix::pointi offset)
{
    m_zoom_point = offset;
    m_state.request_layout();
}

}  // namespace te
