// views/edit_view.cpp: loading, editing, input and drawing of the photo
// editor. Saving is in edit_saving.cpp.
#include "views/edit_view.h"

#include "foundation/error_log.h"
#include "media/codecs.h"
#include "metadata/file_type.h"
#include "platform/virtual_keys.h"
#include "render/canvas.h"
#include "render/render_font.h"
#include "render/text_layout.h"
#include "views/edit_host.h"
#include "views/edit_panel.h"
#include "views/edit_state.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace te {

namespace {

// Shows the focused item and turns input into changes of the shared edit_state. load_focused fills
// the picture, the properties and the state; edits_changed then applies the straighten angle,
// copies the sliders into the edits and asks m_preview for a new picture. Drawing is lazy: a
// change marks the texture stale or invalidates the view, and the next render rebuilds what it
// needs. The crop marks computed there also serve the mouse, as tool_at tests the pointer against
// those last drawn.
constexpr render::color accent{50 / 255.0f, 153 / 255.0f, 238 / 255.0f, 1};
constexpr render::color black{0, 0, 0, 1};
constexpr render::color grey{0.2f, 0.2f, 0.2f, 1};
constexpr render::color white{1, 1, 1, 1};
// The light grey of texts over the dark view: the file name, and the crop
// size above the crop, which lies on the darkened surround or the view's
// own dark background.
constexpr render::color light_text{221 / 255.0f, 221 / 255.0f, 221 / 255.0f, 1};
// The fade value the grid heads for while straightening, on the 0..255 scale of alpha(): 150 draws
// the lines at about 0.59.
constexpr int grid_straightening = 150;

float alpha(int opacity)
{
    return static_cast<float>(opacity) / 255.0f;
}

bool is_media(int kind)
{
    return is_media_kind(static_cast<file_kind>(kind));
}

// The file's whole picture and properties; an empty picture when it cannot
// be read.
void load_photo(const file_path& path, pix::image& picture, prop::set& properties)
{
    // A file that cannot be decoded and one that throws end the same way, with an empty picture,
    // which load_focused replaces by a placeholder. The exception goes to the log and no further.
    try {
        pix::codecs codecs;
        auto loaded = codecs.load_image(path, properties);
        picture = loaded ? std::move(*loaded) : pix::image();
    } catch (const std::exception& e) {
        log_exception("void te::edit_view::display_changed(bool,bool)", e);
        picture = {};
    }
}

}  // namespace

edit_view::edit_view(view_host_i& host, edit_host_i& edit_host, edit_state& state)
    : view_base(host), m_edit_host(edit_host), m_state(state), m_preview(edit_host, [this] {
          // The texture is a copy made from the earlier preview, so it has to be rebuilt;
          // render_photo does that on the next draw.
          m_texture_stale = true;
          invalidate();
      })
{
}

edit_view::~edit_view() = default;

// The order matters: the panel is built before load_focused fills it, and the view size is set
// before load_focused hands it to the preview.
void edit_view::activate(const pix::recti& view_rect)
{
    if (m_panel)
        m_panel->build();
    m_view_size = {view_rect.width(), view_rect.height()};
    load_focused();
    m_edit_host.stop_playing();
}

void edit_view::deactivate()
{
    release_buffers();
}

// Drops the picture as well, so photo_loaded() is false until the next load_focused. The values in
// m_state are not touched.
void edit_view::release_buffers()
{
    m_preview.clear();
    m_picture = {};
    m_texture.reset();
    m_texture_stale = true;
}

void edit_view::view_changed(int)
{
    if (photo_loaded())
        edits_changed();
}

void edit_view::display_changed(bool, bool)
{
    load_focused();
}

// Starts over from the focused item, replacing everything in m_state, unsaved edits included. A
// photo is read from its file here, while other kinds use the picture and properties the item
// already carries.
void edit_view::load_focused()
{
    release_buffers();
    m_properties.clear();
    m_placeholder_kind = -1;
    // A drag cut short by the new item must not leave its transform in force, or the new picture
    // would be drawn with the old one's placement.
    m_transform_held = false;
    if (std::optional<edit_item> item = m_edit_host.focused_item()) {
        m_file = item->path;
        m_kind = item->kind;
        if (m_kind == int(file_kind::photo)) {
            load_photo(m_file, m_picture, m_properties);
        } else {
            m_properties = item->properties;
            m_picture = item->picture;
        }
    } else {
        m_file = {};
        m_kind = 0;
    }
    if (!m_picture.is_complete()) {
        m_placeholder_kind = is_media(m_kind) ? m_kind : 0;
        m_picture = m_edit_host.placeholder(m_placeholder_kind);
    }
    // The orientation fixes the corner order of the unchanged crop; anything but a loaded photo
    // takes 1, the order as stored.
    m_state.load(m_properties, picture_size(), photo_loaded() ? pix::codecs().picture_orientation(m_picture) : 1);
    if (m_panel)
        m_panel->show_for(m_file.name().c_str(), m_kind);
    if (photo_loaded())
        m_preview.set_picture(m_picture, m_view_size);
    edits_changed();
}

bool edit_view::photo_loaded() const
{
    return m_kind == int(file_kind::photo) && m_placeholder_kind < 0 && m_picture.is_complete();
}

// ---- Editing.

void edit_view::edits_changed(bool straightening)
{
    // Has to run after every change of sliders or crop that should reach the preview. Passing
    // straightening as true brings up the grid, and any later call without it sends the grid back
    // to 0.
    if (photo_loaded()) {
        m_state.edits.quad = straighten(m_state.edits.quad, m_state.straighten);
        m_host.aim_fade(view_fade::grid, straightening ? grid_straightening : 0);
    }
    m_state.copy_colors();
    // Read before the request, so that it describes the preview the texture may have been made
    // from. If no request is made or it returns false, that texture is marked stale here;
    // otherwise the callback given to m_preview in the constructor does it.
    const bool had_preview = m_preview.preview().is_valid();
    if (!(photo_loaded() && m_preview.request(m_state.edits)) && had_preview)
        m_texture_stale = true;
    invalidate();
}

void edit_view::turn(bool clockwise)
{
    if (!photo_loaded())
        return;
    m_state.edits.quad = m_state.edits.quad.transform(clockwise ? pix::orientation::rotate_90_clockwise
                                                                : pix::orientation::rotate_90_anticlockwise);
    edits_changed();
}

// Both the quad and the angle are reset before edits_changed, which would otherwise apply the old
// angle to the fresh quad. The colours stay as they are.
void edit_view::reset_geometry()
{
    m_state.edits.quad = m_state.whole_quad(picture_size());
    m_state.straighten = 0;
    if (m_panel)
        m_panel->refresh();
    edits_changed();
}

void edit_view::reset_colors()
{
    m_state.reset_colors();
    if (m_panel)
        m_panel->refresh();
    edits_changed();
}

// Called for each move of a drag, so it only stores the crop and redraws; edits_changed is not run
// and no preview is requested. The rectangle is in view pixels and is mapped back through
// m_transform, which must be the one it was measured with.
void edit_view::drag_crop(const pix::rectd& r, bool fit_inside, bool move_inside)
{
    m_state.edits.quad = crop_from_view(r, m_transform, picture_size(), fit_inside, move_inside);
    invalidate();
}

pix::rectd edit_view::selection_bounds() const
{
    return te::selection_bounds(m_state.edits.quad, picture_size(), m_transform);
}

void edit_view::cancel()
{
    // An edited picture is never left without asking: Save keeps the
    // changes, Don't Save forgets them, Cancel stays in the editor.
    if (prompt_unsaved_changes())
        return;
    m_state.clear_edits();
    if (m_host.shown_view() != view_mode::items)
        m_host.show_view(view_mode::items);
}

// ---- Input.

view_tool* edit_view::tool_at(pix::pointi p)
{
    if (!photo_loaded())
        return nullptr;
    // Handles are tried before the crop's inside, so a press where the two overlap resizes instead
    // of moving. The edges are set here because the tool's drag reads them later.
    if (const int h = handle_at(m_marks, p); h >= 0) {
        m_handle_tool.set_edges(handle_edges(static_cast<crop_handle>(h)));
        return &m_handle_tool;
    }
    return m_marks.selection.contains(p) ? &m_selection_tool : nullptr;
}

void edit_view::on_resize(const ui::measure_context&, ui::window_pos&, const pix::recti& view_rect)
{
    const pix::sizei size{view_rect.width(), view_rect.height()};
    if (size == m_view_size)
        return;
    m_view_size = size;
    if (!photo_loaded())
        return;
    // The preview and the texture are both sized for the view, so a new size needs both again. An
    // unchanged size returned above and costs nothing.
    m_preview.set_picture(m_picture, m_view_size);
    m_texture_stale = true;
    edits_changed();
}

void edit_view::on_mouse_down(pix::pointi, key_state)
{
    if (m_edit_host.media_open())
        m_edit_host.toggle_play();
}

bool edit_view::on_key_down(int key, key_state keys)
{
    if (key == platform::vk::escape) {
        cancel();
        return true;
    }
    // Enter with Control held is reported as not handled, so it does not save.
    if (key == platform::vk::enter && !keys.control) {
        save_and_close();
        return true;
    }
    return false;
}

void edit_view::on_command(int id)
{
    switch (id) {
    case save_and_close_id: save_and_close(); break;
    case save_as_id: save_as(); break;
    case save_previous_id: save_and_move(false); break;
    case save_next_id: save_and_move(true); break;
    case save_options_id: save_options(); break;
    case cancel_id: cancel(); break;
    default: break;
    }
}

// ---- Drawing.

void edit_view::update_marks()
{
    if (!photo_loaded())
        return;
    if (!m_transform_held)
        m_transform = crop_view_transform(m_state.edits.quad, m_view_size);
    m_marks = crop_marks_of(m_state.edits.quad, picture_size(), m_transform);
}

// Letting go redraws at once, and that draw fits the view to the crop the drag left behind.
void edit_view::hold_transform(bool held)
{
    m_transform_held = held;
    if (!held)
        invalidate();
}

void edit_view::render(render::canvas& target, view_tool*)
{
    const int f = m_host.fade(view_fade::items);
    if (photo_loaded())
        render_photo(target, f);
    else if (m_picture.is_complete())
        render_other(target, f);
}

void edit_view::render_photo(render::canvas& target, int f)
{
    update_marks();
    const pix::sizei size = picture_size();
    // The whole picture goes through the same transform as the crop marks, which keeps the two
    // aligned whatever the size of the texture.
    const pix::quadd shown = transformed(pix::quadd::of_size(size.cx, size.cy), m_transform);
    if (m_texture_stale || m_texture.is_empty()) {
        const pix::surface& preview = m_preview.preview();
        // Until there is a valid preview, the unedited picture stands in for it, scaled to fit the
        // view.
        m_texture = preview.is_valid() ? target.create_texture(preview)
                                       : target.create_texture(m_picture, pix::sizei::scale_to_fit(size, m_view_size, false));
        m_texture_stale = false;
    }
    target.fill_quad(shown, grey.with_alpha(alpha(f)), grey.with_alpha(alpha(f)));
    target.draw_texture_quad(m_texture, shown, pix::quadd::of_size(1, 1), white.with_alpha(alpha(f)));

    const pix::recti s = m_marks.selection;
    const render::color shade = black.with_alpha(alpha(f / 2));
    // Fills the frame between the crop and the view's edge, darkening what will be cut off. At
    // full fade f / 2 is 127, about half opaque.
    target.draw_frame_gradient(s, {0, 0, m_view_size.cx, m_view_size.cy}, shade, shade);
    target.draw_frame_gradient(s, s.grown(1), accent.with_alpha(alpha(f)), accent.with_alpha(alpha(f)));
    if (const int g = m_host.fade(view_fade::grid); g > 0)
        for (const pix::recti& line : grid_lines(s))
            target.draw_shaded_rect(line, black.with_alpha(alpha(g)));
    for (const pix::recti& h : m_marks.handles) {
        target.draw_shaded_rect(h, accent.with_alpha(alpha(f / 2)));
        const render::color ring = accent.with_alpha(alpha(2 * f / 3));
        target.draw_frame_gradient(h.grown(-2), h, ring, ring);
    }
    // The size is cut to whole pixels, not rounded: 1999.7 shows as 1999.
    char label[100];
    std::snprintf(label, sizeof label, "%dx%d", static_cast<int>(m_marks.size.x), static_cast<int>(m_marks.size.y));
    // 20 pixels above the crop, taller where a larger font's line needs it
    // (a line that does not fit its box is not drawn).
    const int left = (s.left + s.right - 200) / 2;
    const int height = std::max(20, target.font(0).line_height());
    target.draw_text(label, {left, s.top - height, left + 200, s.top}, 0, ui::align_center,
                     light_text.with_alpha(alpha(f)));
}

// Draws whatever is not a loaded photo, including the placeholder for one that could not be read:
// no crop, no handles, just the picture and the file name below it.
void edit_view::render_other(render::canvas& target, int f)
{
    const pix::sizei size = pix::sizei::scale_to_fit(picture_size(), m_view_size, /*keep_small=*/true);
    // The far edges add the full size to the near ones instead of another half, so odd sizes stay
    // exact: 101 wide in a view of 800 runs from 350 to 451.
    const pix::recti r{m_view_size.cx / 2 - size.cx / 2, m_view_size.cy / 2 - size.cy / 2,
                       m_view_size.cx / 2 - size.cx / 2 + size.cx, m_view_size.cy / 2 - size.cy / 2 + size.cy};
    if (m_texture_stale || m_texture.is_empty()) {
        m_texture = target.create_texture(m_picture, size);
        m_texture_stale = false;
    }
    target.draw_texture(m_texture, r, {0, 0, m_texture.width(), m_texture.height()}, white.with_alpha(alpha(f)));
    const int line = target.font(1).line_height();
    target.draw_text(m_file.name().c_str(), {0, r.bottom + 8, m_view_size.cx, r.bottom + 8 + line + 16}, 1,
                     ui::align_center, light_text.with_alpha(alpha(f)));
}

}  // namespace te
