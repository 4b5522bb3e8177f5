// shell/frame_chrome.cpp: the main window's chrome following the browsing
// state.
#include "shell/frame_chrome.h"

#include "foundation/date.h"
#include "render/render_window.h"
#include "shell/app_frame.h"
#include "shell/command_slot.h"
#include "shell/frame_title.h"
#include "shell/frame_toolbars.h"
#include "shell/frame_views.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "shell/window_commands.h"
#include "ui/window_pos.h"
#include "views/media_control.h"
#include "views/media_control_parts.h"
#include "views/media_view.h"

namespace te {

// Carries the browsing state, the settings and the views' state over to the frame's toolbars,
// titles and layout, and to the screen saver. Each update reads its sources afresh and hands the
// frame a complete set of inputs, so updates can be repeated at will. The one thing remembered
// between calls is whether the play button last showed pause; update_toolbar stores it and
// follow_player_state compares against it. Here the frame is laid out before the view is resized,
// because the view takes its rectangle from the frame's placement.
void frame_chrome::update_layout()
{
    update_toolbar_texts();
    if (m_frame)
        m_frame->update_layout();
    frame_views& views = m_parts.views;
    // The shown view takes the render window's new size: a window resized
    // or made full screen after the view was activated.
    if (view_base* view = views.active_view(); view && m_frame) {
        ui::window_pos moves(0, 0);
        view->on_resize({}, moves, m_frame->placed().render.rect);
        moves.apply();
    }
    // The groups too: a group switched between thumbnails and detail rows,
    // new picture sizes, a new video size.
    if (views.items_shown())
        views.items().layout(ui::measure_context{});
    if (views.viewer_shown())
        views.viewer().layout(ui::measure_context{});
    m_parts.state.request_repaint();
}

void frame_chrome::update_toolbar()
{
    if (!m_frame)
        return;
    view_state& state = m_parts.state;
    const media_display& media = state.media();
    const item_summary& display = state.selection().summary();
    const item_set& selected = state.selection().selected();
    toolbar_inputs in;
    in.playing = shows_pause(media.slideshow(), media.is_open(), media.plays());
    // Kept so that follow_player_state can tell whether the button is out of date without
    // rebuilding the toolbars.
    m_toolbar_playing = in.playing;
    in.full_screen = state.window().full_screen();
    in.volume = m_parts.values.volume.load();
    in.auto_play = m_parts.values.auto_play.load();
    in.media_open = media.is_open();
    // The sum is compared, so one kind is enough: no photos, two videos and no audio gives true.
    in.display_has_media = display.photos + display.videos + display.audio > 0;
    in.can_edit = state.can_edit_selection();
    in.selection_empty = selected.folders.empty() && selected.files.empty();
    window_commands_i* commands = m_parts.commands.get();
    // The commands are fetched once per update and may be null; each button then reads as disabled
    // and unchecked.
    const auto enabled = [commands](int id) { return commands && commands->enabled(id); };
    const auto checked = [commands](int id) { return commands && commands->checked(id); };
    m_frame->refresh_toolbars(refresh_toolbars(in), enabled, checked);
}

void frame_chrome::follow_player_state()
{
    apply_screen_saver();  // asks the session only when the answer changes
    const media_display& media = m_parts.state.media();
    // The toolbars are rebuilt only when the play button would flip, which keeps frequent calls
    // cheap.
    if (shows_pause(media.slideshow(), media.is_open(), media.plays()) != m_toolbar_playing)
        update_toolbar();
}

void frame_chrome::update_toolbar_texts()
{
    if (!m_frame)
        return;
    const settings& values = m_parts.values;
    toolbar_text_inputs in;
    in.install_updates = values.install_updates.load();
    in.available_version = values.texts_snapshot().available_version;
    in.update_min = values.update_min.load();
    in.today = static_cast<std::int64_t>(date_t::now().day_number());
    // A null test view means that this run does not offer the tests.
    in.tests_offered = m_parts.views.tests() != nullptr;
    in.display = m_parts.state.selection().summary();
    in.sort_order = static_cast<int>(m_parts.state.selection().order());
    m_frame->update_toolbar_texts(toolbar_texts_for(in));
}

void frame_chrome::update_titles()
{
    if (!m_frame)
        return;
    view_state& state = m_parts.state;
    const auto& shown = state.media().shown_item();
    // No item may be shown; the title is then built from a null item pointer together with the
    // view, the search and the selected files.
    m_frame->set_title(title_for(state.navigation().shown_view(), state.navigation().search(), shown.get(),
                                 state.selection().selected().files));
}

void frame_chrome::refresh_panel()
{
    frame_views& views = m_parts.views;
    // The panel is refreshed whichever view is up; the grid and the viewer follow only while
    // shown.
    views.panel().refresh();
    if (views.items_shown())
        views.items().media_changed();
    if (views.viewer_shown())
        views.viewer().layout(ui::measure_context{});
    m_parts.state.request_repaint();
}

void frame_chrome::apply_screen_saver()
{
    if (m_frame)
        (void)m_frame->screen_saver.allow(m_parts.state.screen_saver_allowed());  // no session bus: nothing to do
}

}  // namespace te
