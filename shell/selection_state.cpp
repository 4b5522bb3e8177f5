// shell/selection_state.cpp: the listed items and their selection: the
// click rules, selecting a set of items, stepping from media item to media
// item, and the grouping that gives the display order.
#include "shell/selection_state.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_grouping.h"
#include "catalogue/search.h"
#include "foundation/date.h"
#include "metadata/property_key.h"
#include "shell/media_playback.h"
#include "shell/state_strategy.h"

#include <algorithm>
#include <atomic>

namespace te {

namespace {

// Generations are unique in the run, so that no two selections share one.
std::uint64_t next_generation()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool is_media(const drawable_item& item)
{
    return !item.is_folder && is_media_kind(item.kind);
}

using item_list = std::vector<std::shared_ptr<drawable_item>>;

// Every item of `groups` in display order.
item_list in_display_order(const std::vector<std::shared_ptr<item_break>>& groups)
{
    item_list out;
    for (const auto& group : groups)
        out.insert(out.end(), group->items.begin(), group->items.end());
    return out;
}

// The first item of `all` that `wanted` accepts after `at` (from the start
// when `at` is the end), wrapping round to the start; null when none does.
template <class Wanted>
std::shared_ptr<drawable_item> first_after(const item_list& all, item_list::const_iterator at, Wanted wanted)
{
    const auto after = at == all.end() ? all.begin() : at + 1;
    if (const auto found = std::find_if(after, all.end(), wanted); found != all.end())
        return *found;
    if (const auto found = std::find_if(all.begin(), after, wanted); found != after)
        return *found;
    return nullptr;
}

}  // namespace

selection_state::selection_state(state_strategy& shell, browse_actions_i& actions, section_display_modes& modes,
                                 media_playback& display)
    : m_shell(shell), m_actions(actions), m_modes(modes), m_display(display)
{
}

void selection_state::show(item_set result, const search_t& search, const std::shared_ptr<drawable_item>& named,
                           bool navigated)
{
    // Focus and range anchor stay when their items are listed again (a
    // reload hands the same objects back), so a range being extended keeps
    // its start while thumbnails arrive.
    const bool focus_kept = result.contains(m_focus.get());
    const bool anchor_kept = result.contains(m_anchor.get());
    m_items = std::move(result);
    if (!focus_kept) {
        m_focus.reset();
        m_focus_unvisited = false;
    }
    if (!anchor_kept)
        m_anchor.reset();
    refresh_summaries();
    regroup(search);
    if (named) {
        select(named, /*toggle=*/false, /*extend=*/false);
    } else if (!m_focus && navigated) {
        // The keys need a place to move from; the pointer is not asked.
        const item_list all = in_display_order(m_groups);
        if (!all.empty()) {
            m_focus = all.front();
            m_focus_unvisited = true;  // the shell hears of the new list itself
            // A photo, video or song there is shown in the side panel: it is
            // selected too, so that the item shown is the one the commands
            // act on (a rating key rates it).
            const bool none_selected =
                std::none_of(all.begin(), all.end(), [](const auto& each) { return each->selected; });
            if (none_selected && is_media(*m_focus))
                m_focus->selected = true;
        }
    }
    update_selection();
}

void selection_state::set_order(te::sort_order order, const search_t& search)
{
    m_order = order;
    regroup(search);
    update_selection();
}

void selection_state::refresh_summaries()
{
    m_summary = m_items.summary(/*include_folder_contents=*/false);
    m_deep_summary = m_items.summary(/*include_folder_contents=*/true);
}

void selection_state::clear()
{
    m_items = {};
    m_groups.clear();
    m_summary = {};
    m_deep_summary = {};
    m_selected = {};
    m_generation = next_generation();
    m_focus.reset();
    m_anchor.reset();
    m_focus_unvisited = false;
}

const selection_traits& selection_state::traits() const
{
    if (m_traits_generation != m_generation) {
        m_traits = traits_of(m_selected);
        m_traits_generation = m_generation;
    }
    return m_traits;
}

void selection_state::select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend)
{
    if (!m_items.contains(item.get()))
        return;
    // A focus no one moved yet anchors no range: Shift+click on a new list
    // selects the clicked item alone.
    if (!(m_anchor && m_items.contains(m_anchor.get()) && m_anchor->selected))
        m_anchor = m_focus_unvisited ? nullptr : m_focus;
    m_focus_unvisited = false;
    const std::shared_ptr<drawable_item> range_end = m_anchor;

    if (extend && range_end) {
        bool in_range = false;
        for (const auto& each : in_display_order(m_groups)) {
            const bool is_end = each == item || each == range_end;
            if (each == item)
                in_range = !in_range;
            if (each == range_end)
                in_range = !in_range;
            if (in_range || is_end)
                each->selected = true;
            else if (!toggle)
                each->selected = false;
        }
    } else if (toggle) {
        item->selected = !item->selected;
        m_anchor = item;
    } else {
        for (const auto& each : in_display_order(m_groups))
            each->selected = false;
        item->selected = true;
        m_anchor.reset();
    }

    // The clicked item is focused, also when it is the range's fixed end
    // (a plain click on the anchor of a range must not leave the focus on
    // the range's far end).
    if (item != m_focus) {
        m_focus = item;
        m_shell.focus_changed();
    }
    update_selection();
}

void selection_state::select_items(const std::vector<std::shared_ptr<drawable_item>>& items, bool extend)
{
    m_focus_unvisited = false;
    if (!extend)
        for (const auto& each : m_items.items())
            each->selected = false;
    for (const auto& each : items)
        each->selected = true;
    std::shared_ptr<drawable_item> first =
        !items.empty() && m_items.contains(items.front().get()) ? items.front() : nullptr;
    if (first != m_focus) {
        m_focus = std::move(first);
        m_anchor.reset();
        m_shell.focus_changed();
    }
    update_selection();
}

void selection_state::update_selection()
{
    item_set selected;
    for (const auto& group : m_groups)
        for (const auto& each : group->items)
            if (each->selected)
                each->add_to(selected);
    if (selected.folders == m_selected.folders && selected.files == m_selected.files)
        return;
    m_selected = std::move(selected);
    m_generation = next_generation();
    m_shell.selection_changed();
    m_display.update_display();
}

void selection_state::regroup(const search_t& search)
{
    build_groups(m_items, m_groups, m_actions, search, m_order, m_modes, date_t::now().day_number());
    for (const auto& group : m_groups)
        for (const auto& each : group->items)
            each->group = group;
}

std::shared_ptr<drawable_item> selection_state::next_item(const drawable_item* item, bool forward) const
{
    item_list all = in_display_order(m_groups);
    if (!forward)
        std::reverse(all.begin(), all.end());
    // The item itself may be of another kind: the step starts at its place
    // among all items.
    const auto at = std::find_if(all.begin(), all.end(), [item](const auto& each) { return each.get() == item; });
    return first_after(all, at, [](const auto& each) { return is_media(*each); });
}

std::shared_ptr<drawable_item> selection_state::next_unselected_item() const
{
    const item_list all = in_display_order(m_groups);
    const auto at = std::find(all.begin(), all.end(), m_focus);
    return first_after(all, at, [](const auto& each) { return !each->selected; });
}

void selection_state::select_next()
{
    // A new list's own focus that is not shown (its selection was cleared):
    // the next item to show is it.
    if (m_focus_unvisited && m_focus && is_media(*m_focus) && !m_focus->selected) {
        select(m_focus, /*toggle=*/false, /*extend=*/false);
        return;
    }
    if (auto next = next_item(m_focus.get(), /*forward=*/true))
        select(next, /*toggle=*/false, /*extend=*/false);
}

void selection_state::select_previous()
{
    if (auto previous = next_item(m_focus.get(), /*forward=*/false))
        select(previous, /*toggle=*/false, /*extend=*/false);
}

std::int32_t selection_state::selected_rating() const
{
    for (const auto& file : m_selected.files)
        if (!file->properties.is_null(prop::rating))
            return file->properties.get_int(prop::rating, 0);
    return 0;
}

bool selection_state::selection_has_location() const
{
    for (const auto& file : m_selected.files)
        if (!file->properties.is_null(prop::latitude) && !file->properties.is_null(prop::longitude))
            return true;
    return false;
}

}  // namespace te
