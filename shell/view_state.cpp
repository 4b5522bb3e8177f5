// shell/view_state.cpp: construction, destruction and the small accessors
// of the browsing state.
#include "shell/view_state.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/animated_rect.h"
#include "foundation/arithmetic.h"
#include "metadata/property_key.h"
#include "platform/shell_services.h"
#include "platform/user_folders.h"
#include "shell/settings_values.h"
#include "shell/texture_state.h"

namespace te {

view_state::view_state(app_context& context, const settings& options, state_strategy& state_in,
                       async_strategy& async_in, av_player_i& player_in, av_clock& clock_in,
                       item_index_state& index_in, std::uint32_t seed)
    : m_context(context), m_options(options), m_random(seed), state(state_in), async(async_in), player(player_in),
      // Members are built in declaration order, so the draws come in the
      // order of the contract: a seed gives the same paces every run.
      controls_fade(next_fade()), hover_fade(next_fade()), panel_fade(next_fade()), searching_fade(next_fade()),
      dim_fade(next_fade()), items_fade(next_fade()), zoom(next_zoom()), grid_fade(next_fade()), clock(clock_in),
      index(index_in)
{
}

animated_int view_state::next_fade()
{
    return {0, 0, fade_period_of(random())};
}

zoom_inset view_state::next_zoom()
{
    const animated_int fade = next_fade();
    return zoom_inset(fade, animated_rect(step_factor_of(random())));
}

view_state::~view_state()
{
    display.clear();
    display_items.folders.clear();
    display_items.files.clear();
    focus.reset();
    anchor.reset();
}

std::int32_t view_state::random()
{
    return static_cast<std::int32_t>(m_random() & 0x7FFF);
}

void view_state::queue_ui(std::function<void()> task)
{
    async.queue_ui(std::move(task));
}

void view_state::queue_async(std::function<void()> task)
{
    async.queue_async(std::move(task));
}

folder_path view_state::current_folder() const
{
    if (!search.selectors.empty())
        return search.selectors.front().folder;
    const std::string pictures = platform::user_folder_path(platform::user_folder::pictures);
    return folder_path(pictures.empty() ? platform::home_folder() : pictures);
}

std::int32_t view_state::selected_rating() const
{
    for (const auto& file : selection.files)
        if (!file->properties.is_null(prop::rating))
            return file->properties.get_int(prop::rating, 0);
    return 0;
}

bool view_state::can_edit_selection() const
{
    if (selection.folders.size() + selection.files.size() != 1 || !shown_item)
        return false;
    const file_kind kind = shown_item->kind;
    const bool media = kind == file_kind::photo || kind == file_kind::video || kind == file_kind::audio;
    return media && shown_item->origin != origin_cloud_listing;
}

bool view_state::selection_has_location() const
{
    for (const auto& file : selection.files)
        if (!file->properties.is_null(prop::latitude) && !file->properties.is_null(prop::longitude))
            return true;
    return false;
}

recti view_state::media_rect() const
{
    if (display.empty())
        return {};
    return display.front()->rectangle.rounded();
}

sizei view_state::media_pixel_size() const
{
    if (display.empty())
        return {};
    const texture_state& shown = *display.front();
    if (shown.full_size.cx == 0 && shown.full_size.cy == 0) {
        if (!shown.placeholder)
            return {};
        return {static_cast<int>(shown.picture.width()), static_cast<int>(shown.picture.height())};
    }
    const bool sideways = shown.orientation >= 5 && shown.orientation <= 8;
    if (sideways && m_options.show_rotated.load())
        return {shown.full_size.cy, shown.full_size.cx};
    return shown.full_size;
}

pix::image view_state::find_loaded_image(const drawable_item* item) const
{
    for (const auto& element : display)
        if (element->item && element->item.get() == item)
            return element->picture;
    return {};
}

bool view_state::controls_visible() const
{
    if (idle_ticks < controls_idle_ticks || m_context.jobs.commands_running.load() > 0)
        return true;
    if (shown_item && shown_item->kind == file_kind::audio)
        return true;
    return main_window_disabled;
}

namespace {

// The fade of `state` (const or not) that `which` names.
template <class State>
auto& fade_in(State& state, view_fade which)
{
    switch (which) {
    case view_fade::controls: return state.controls_fade;
    case view_fade::hover: return state.hover_fade;
    case view_fade::panel: return state.panel_fade;
    case view_fade::searching: return state.searching_fade;
    case view_fade::items: break;
    }
    return state.items_fade;
}

}  // namespace

int view_state::fade(view_fade which) const
{
    return fade_in(*this, which).current;
}

void view_state::aim_fade(view_fade which, int target)
{
    animated_int& fade = fade_in(*this, which);
    fade.target = target;
    if (!item_fades_enabled.load(std::memory_order_relaxed))
        fade.current = target;
}

void view_state::request_repaint()
{
    m_context.events.repaint.set();
}

void view_state::request_layout()
{
    m_context.events.layout.set();
}

void view_state::show_view(int mode)
{
    if (!state.has_view(mode))
        return;  // switching to nothing would strand the user
    view_mode = mode;
    state.view_changed(mode);
}

bool view_state::screen_saver_allowed() const
{
    const bool media_plays = (media_info.has_video || media_info.has_audio) && clock.state == av_clock::state_playing;
    return !full_screen && !slideshow && !media_plays;
}

void view_state::browse_adapter::navigate(const search_t& target)
{
    (void)m_owner.navigate(target);  // a refused navigation changes nothing
}

void view_state::browse_adapter::select_items(const std::vector<std::shared_ptr<drawable_item>>& items)
{
    m_owner.select_items(items, /*extend=*/false);
}

void view_state::browse_adapter::open_with_desktop(const file_path& path)
{
    (void)platform::shell_open(path.str());  // the desktop shows its own error
}

void view_state::browse_adapter::request_layout()
{
    m_owner.state.invalidate_layout();
}

}  // namespace te
