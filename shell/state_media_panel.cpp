// shell/state_media_panel.cpp: the media panel's reads and actions on the
// browsing state.
#include "shell/state_media_panel.h"

#include "catalogue/async_strategy.h"
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "platform/shell_services.h"
#include "render/command_ids.h"
#include "shell/media_queues.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_state.h"
#include "shell/window_commands.h"

namespace te {

// Serves the media panel by passing its reads to the parts of the browsing state and to the
// settings, asked afresh at each call. Clicks mostly go the same way, but three kinds leave by
// another path: seeks are queued for the player, flags are also queued for the database, and
// commands go through the callback. What is queued runs later, so those tasks carry copies of the
// values they need.
state_media_panel::state_media_panel(view_state& state, settings& values, media_queues_i& queues,
                                     std::function<window_commands_i*()> commands)
    : m_state(state), m_values(values), m_queues(queues), m_commands(std::move(commands))
{
}

std::shared_ptr<file_item> state_media_panel::shown_item() const
{
    return m_state.media().shown_item();
}

const item_set& state_media_panel::selected_items() const
{
    return m_state.selection().selected();
}

std::shared_ptr<drawable_item> state_media_panel::focused_item() const
{
    return m_state.selection().focus();
}

const av_media_info& state_media_panel::media_info() const
{
    return m_state.media().info();
}

double state_media_panel::media_time() const
{
    return m_state.media().clock().time();
}

bool state_media_panel::media_plays() const
{
    return m_state.media().plays();
}

bool state_media_panel::slideshow() const
{
    return m_state.media().slideshow();
}

int state_media_panel::slideshow_ticks() const
{
    return m_state.media().slideshow_ticks();
}

int state_media_panel::slideshow_delay() const
{
    return m_values.slideshow_delay.load();
}

bool state_media_panel::full_screen() const
{
    return m_state.window().full_screen();
}

int state_media_panel::selected_rating() const
{
    return m_state.selection().selected_rating();
}

bool state_media_panel::selection_has_location() const
{
    return m_state.selection().selection_has_location();
}

marker_settings state_media_panel::markers() const
{
    // Only these two fields are filled in; whatever else marker_settings holds keeps its default.
    marker_settings out;
    out.duplicates = m_values.show_duplicate_markers;
    out.sidecars = m_values.show_sidecar_markers;
    return out;
}

bool state_media_panel::show_rotated() const
{
    return m_values.show_rotated.load();
}

void state_media_panel::toggle_play()
{
    m_state.playback().toggle_play();
}

void state_media_panel::navigate(const search_t& target)
{
    (void)m_state.navigation().navigate(target);
}

void state_media_panel::select(const std::shared_ptr<drawable_item>& item)
{
    m_state.selection().select(item, /*toggle=*/false, /*extend=*/false);
}

std::shared_ptr<drawable_item> state_media_panel::next_item(const drawable_item* from, bool forward) const
{
    return m_state.selection().next_item(from, forward);
}

void state_media_panel::store_flag(file_item& item, int flag)
{
    // The item is changed before the database task is queued, so the repaint asked for below need
    // not wait for the write.
    item.flag = flag;
    // The task holds a copy of the path and the flag and no reference to the item, which may be
    // gone or changed by the time it runs.
    m_state.async().queue_database(
        [path = item.path().str(), flag](database& db) { db.store_item_flag(path, flag); });
    m_state.request_repaint();
}

void state_media_panel::rate_selection(int stars)
{
    // Relies on the five rate commands having consecutive ids: 3 stars gives rate_1 + 2. Any
    // number outside 1 to 5, not just 0, removes the rating.
    run_command(stars >= 1 && stars <= 5 ? command_id::rate_1 + stars - 1 : command_id::remove_rating);
}

void state_media_panel::run_command(int id)
{
    // The callback is asked at every call because the commands object may come or go. An empty
    // callback and a null answer both mean that nothing is run.
    if (window_commands_i* commands = m_commands ? m_commands() : nullptr)
        (void)commands->invoke(id);
}

void state_media_panel::toggle_full_screen()
{
    (void)m_state.shell().toggle_full_screen();
}

void state_media_panel::toggle_media_tools()
{
    // Flipped before the layout is requested, so that the layout finds the new value.
    m_values.show_media_tools = !m_values.show_media_tools.load();
    m_state.request_layout();
}

void state_media_panel::edit_shown_item()
{
    // Asking for the edit view while it is already shown does nothing.
    if (m_state.shown_view() != view_mode::edit)
        m_state.show_view(view_mode::edit);
}

void state_media_panel::show_in_folder(const file_path& path)
{
    (void)platform::show_in_explorer(path.str());  // the desktop tells its own failure
}

void state_media_panel::choose_audio_track(int id)
{
    av_clock& clock = m_state.media().clock();
    // Both wishes are put on the clock before the check for open media, so the choice is recorded
    // even when nothing is open.
    clock.wanted_video_stream = -1;
    clock.wanted_audio_stream = id;
    if (!m_state.media().is_open())
        return;
    // Order matters: whether the media plays and where it stands are taken while it is still open,
    // since restarting it would lose both.
    const bool playing = m_state.media().plays();
    m_state.playback().remember_media_position(m_state.media().shown_item());
    m_state.playback().restart_media(playing);
}

void state_media_panel::seek(double seconds, bool)
{
    // The paused state is read now, on the calling thread, and travels with the seek. The preview
    // argument is ignored, so a preview seek and a final one are handled alike.
    const bool paused = !m_state.media().plays();
    m_queues.queue_player([seconds, paused](av_player& player) { player.seek(seconds, paused); });
}

void state_media_panel::request_preview(int offset, int width, std::function<void()> done)
{
    m_state.playback().grab_preview_frame(offset, width, std::move(done));
}

const pix::surface& state_media_panel::preview_frame() const
{
    return m_state.playback().preview_frame();
}

void state_media_panel::release_preview_decoder()
{
    m_state.playback().release_preview_decoder();
}

void state_media_panel::command_tooltip(ui::ui_elements& out, int id)
{
    // Without a commands object `out` is left as it came.
    if (window_commands_i* commands = m_commands ? m_commands() : nullptr)
        commands->tooltip(out, id);
}

void state_media_panel::tooltip_changed()
{
    m_state.shell().tooltip_changed();
}

}  // namespace te
