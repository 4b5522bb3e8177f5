// shell/view_state_selection.cpp: the selection and focus of the browsing
// state: the click rules, selecting a set of items, stepping from media item
// to media item, and the grouping that gives the display order. The
// items' selected flags are the truth; `selection` is derived from them.
#include "shell/view_state.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/item_grouping.h"

#include <algorithm>

namespace te {

namespace {

bool is_media(const drawable_item& item)
{
    return !item.is_folder &&
           (item.kind == file_kind::photo || item.kind == file_kind::video || item.kind == file_kind::audio);
}

// Every item of `groups` in display order.
std::vector<std::shared_ptr<drawable_item>> in_display_order(const std::vector<std::shared_ptr<item_break>>& groups)
{
    std::vector<std::shared_ptr<drawable_item>> out;
    for (const auto& group : groups)
        out.insert(out.end(), group->items.begin(), group->items.end());
    return out;
}

}  // namespace

void view_state::select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend)
{
    if (!display_items.contains(item.get()))
        return;
    if (!(anchor && display_items.contains(anchor.get()) && anchor->selected))
        anchor = focus;
    const std::shared_ptr<drawable_item> range_end = anchor;

    if (extend && range_end) {
        bool in_range = false;
        for (const auto& each : in_display_order(groups)) {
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
        anchor = item;
    } else {
        for (const auto& each : in_display_order(groups))
            each->selected = false;
        item->selected = true;
        anchor.reset();
    }

    // The clicked item is focused, also when it is the range's fixed end
    // (a plain click on the anchor of a range must not leave the focus on
    // the range's far end).
    if (item != focus) {
        focus = item;
        state.focus_changed();
    }
    update_selection();
}

void view_state::select_items(const std::vector<std::shared_ptr<drawable_item>>& items, bool extend)
{
    if (!extend)
        for (const auto& each : display_items.items())
            each->selected = false;
    for (const auto& each : items)
        each->selected = true;
    std::shared_ptr<drawable_item> first =
        !items.empty() && display_items.contains(items.front().get()) ? items.front() : nullptr;
    if (first != focus) {
        focus = std::move(first);
        anchor.reset();
        state.focus_changed();
    }
    update_selection();
}

void view_state::update_selection()
{
    item_set selected;
    for (const auto& group : groups)
        for (const auto& each : group->items)
            if (each->selected)
                each->add_to(selected);
    if (selected.folders == selection.folders && selected.files == selection.files)
        return;
    selection = std::move(selected);
    // A single selected file is what the media display shows; the history
    // records its name when the search is left.
    const bool one_file = selection.folders.empty() && selection.files.size() == 1;
    shown_item = one_file ? selection.files.front() : nullptr;
    state.selection_changed();
}

void view_state::update_groups()
{
    build_groups(display_items, groups, m_actions, search, sort_order);
    for (const auto& group : groups)
        for (const auto& each : group->items)
            each->group = group;
}

std::shared_ptr<drawable_item> view_state::next_item(const drawable_item* item, bool forward) const
{
    std::vector<std::shared_ptr<drawable_item>> media = in_display_order(groups);
    std::erase_if(media, [](const auto& each) { return !is_media(*each); });
    if (media.empty())
        return nullptr;
    if (!forward)
        std::reverse(media.begin(), media.end());
    // The item itself may be of another kind: find its place among all items.
    const auto all = in_display_order(groups);
    const auto at = std::find_if(all.begin(), all.end(), [item](const auto& each) { return each.get() == item; });
    if (at == all.end())
        return media.front();
    if (forward) {
        for (auto it = at + 1; it != all.end(); ++it)
            if (is_media(**it))
                return *it;
    } else {
        for (auto it = std::make_reverse_iterator(at); it != all.rend(); ++it)
            if (is_media(**it))
                return *it;
    }
    return media.front();
}

std::shared_ptr<drawable_item> view_state::next_unselected_item() const
{
    const auto all = in_display_order(groups);
    const auto at = std::find(all.begin(), all.end(), focus);
    const auto after = at == all.end() ? all.begin() : at + 1;
    const auto unselected = [](const auto& each) { return !each->selected; };
    if (const auto found = std::find_if(after, all.end(), unselected); found != all.end())
        return *found;
    if (const auto found = std::find_if(all.begin(), after, unselected); found != after)
        return *found;
    return nullptr;
}

void view_state::select_next()
{
    if (auto next = next_item(focus.get(), /*forward=*/true))
        select(next, /*toggle=*/false, /*extend=*/false);
}

void view_state::select_previous()
{
    if (auto previous = next_item(focus.get(), /*forward=*/false))
        select(previous, /*toggle=*/false, /*extend=*/false);
}

}  // namespace te
