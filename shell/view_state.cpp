// shell/view_state.cpp: the browsing state's parts put together, and the
// questions that span them.
#include "shell/view_state.h"

#include "catalogue/async_strategy.h"
#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "foundation/app_context.h"
#include "platform/shell_services.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"

namespace te {

// Joins the parts of the browsing state and answers the questions that need several of them. Most
// calls go straight on to the part, the async strategy or the shell concerned; repaint and layout
// requests only set an event. Requests made through browse_adapter reach the same parts. Playback
// is built before the selection and the navigation it refers to, so its constructor may only store
// those references.
view_state::view_state(app_context& context, settings& options, state_strategy& state, async_strategy& async,
                       av_player_i& player, av_clock& clock, media_queues_i& queues, item_index_state& index,
                       std::uint32_t seed)
    : m_context(context), m_options(options), m_shell(state), m_async(async), m_index(index), m_random(seed),
      m_fades([this] { return random(); }, context.animate), m_media(options, player, clock),
      m_playback({context, options, state, async, queues, index, m_media, m_selection, m_navigation, m_fades,
                  m_window}),
      m_selection(state, m_actions, options.section_modes, m_playback),
      m_navigation(context, options, state, async, index, m_selection, m_media, m_playback, m_fades)
{
}

// The body runs while every part still exists. The members then go in reverse order of
// declaration, so selection and navigation are gone before the playback that refers to them.
view_state::~view_state()
{
    m_media.clear_elements();
    m_selection.clear();
}

bool view_state::animates() const
{
    return m_context.animate.load(std::memory_order_relaxed);
}

std::int32_t view_state::random()
{
    // Keeps the low 15 bits, so a raw 32768 gives 0. Each call also advances the generator the
    // fades draw from.
    return static_cast<std::int32_t>(m_random() & 0x7FFF);
}

void view_state::queue_ui(std::function<void()> task)
{
    m_async.queue_ui(std::move(task));
}

void view_state::queue_async(std::function<void()> task)
{
    m_async.queue_async(std::move(task));
}

bool view_state::can_edit_selection() const
{
    const item_set& selected = m_selection.selected();
    const std::shared_ptr<file_item>& shown = m_media.shown_item();
    // Folders and files count together, so one folder passes the count; the shown item must exist
    // before its kind is read.
    if (selected.folders.size() + selected.files.size() != 1 || !shown)
        return false;
    return is_media_kind(shown->kind) && shown->origin != origin_cloud_listing && !m_playback.crash_listed(*shown);
}

bool view_state::controls_visible() const
{
    return m_playback.controls_visible();
}

bool view_state::has_view(int mode) const
{
    return m_shell.has_view(mode);
}

bool view_state::screen_saver_allowed() const
{
    return !m_window.full_screen() && !m_media.slideshow() && !m_media.plays();
}

void view_state::note_input()
{
    m_window.note_input();
    // The target is 255 already while the controls are still fading in, so a run of mouse moves
    // asks for one repaint, not one each.
    if (m_fades.get(view_fade::controls).target == 255)
        return;
    m_fades.aim(view_fade::controls, 255);
    request_repaint();
}

void view_state::request_repaint()
{
    m_context.events.repaint.set();
}

void view_state::request_layout()
{
    m_context.events.layout.set();
}

void view_state::browse_adapter::navigate(const search_t& target)
{
    (void)m_owner.m_navigation.navigate(target);  // a refused navigation changes nothing
}

void view_state::browse_adapter::select_items(const std::vector<std::shared_ptr<drawable_item>>& items)
{
    m_owner.m_selection.select_items(items, /*extend=*/false);
}

void view_state::browse_adapter::open_with_desktop(const file_path& path)
{
    (void)platform::shell_open(path.str());  // the desktop shows its own error
}

void view_state::browse_adapter::show_media()
{
    m_owner.m_navigation.show_view(view_mode::media);
}

void view_state::browse_adapter::request_layout()
{
    m_owner.m_shell.invalidate_layout();
}

}  // namespace te
