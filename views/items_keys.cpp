/*
 * Turns a key press into calls on the grid's actions: items_key_down picks a handler, which finds
 * a target item from the focus, the shown items or the laid-out groups, and select_with passes it
 * on with the modifiers. Nothing is kept between presses. A movement key counts as handled even
 * when no item was found to select.
 */
#include "views/items_keys.h"

#include "catalogue/drawable_item.h"
#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "platform/virtual_keys.h"
#include "views/items_actions.h"
#include "views/items_input.h"
#include "views/items_layout.h"

#include <algorithm>

namespace te {
namespace {

namespace vk = platform::vk;

void select_with(items_actions_i& actions, const std::shared_ptr<drawable_item>& item, key_state keys)
{
    if (item)
        actions.select(item, keys.control, keys.shift);
}

void press_enter(items_actions_i& actions)
{
    auto item = actions.focused_item();
    if (!item)
        item = actions.displayed_item();
    if (!item)
        return;
    if (is_media_kind(item->kind)) {
        actions.toggle_play();
        return;
    }
    // An item already selected is opened without another select call, so a selection of several
    // items is not disturbed here.
    if (!item->selected)
        actions.select(item, false, false);
    actions.open(*item);
}

void select_step(items_actions_i& actions, bool forward, key_state keys)
{
    const item_set& shown = actions.shown_items();
    // With nothing shown, this returns before the slideshow is touched.
    if (shown.folders.empty() && shown.files.empty())
        return;
    actions.stop_slideshow();
    const auto focus = actions.focused_item();
    select_with(actions, actions.next_item(focus.get(), forward), keys);
}

void select_vertical(items_actions_i& actions, bool up, key_state keys)
{
    const auto focus = actions.focused_item();
    if (!focus) {
        select_step(actions, !up, keys);
        return;
    }
    // The item may still be gliding to its cell, so probing starts from its current rectangle, not
    // its final one.
    const pix::recti from = focus->place.rounded();
    const item_set& shown = actions.shown_items();
    auto found = up ? item_above(shown, from) : item_below(shown, from);
    if (!found) {
        // When no probe hits, as above the top row, Up becomes a step back and Down a step
        // forward; select_step stops the slideshow itself.
        select_step(actions, !up, keys);
        return;
    }
    actions.stop_slideshow();
    select_with(actions, found, keys);
}

void select_page(items_actions_i& actions, const items_key_view& grid, int delta, key_state keys)
{
    const auto focus = actions.focused_item();
    pix::pointi reference;
    if (focus) {
        const pix::recti r = focus->place.rounded();
        reference = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
        const int w = grid.view.cx;
        // Without a focus, the middle of the visible grid stands in, in content pixels, hence the
        // added scroll: width 1000 and split 300 give x = 648.
        reference = {(w + std::min(w - 64, grid.split) - 4) / 2, grid.view.cy / 2 + grid.layout.scroll_y()};
    }
    reference.y += delta;
    select_with(actions, actions.shown_items().nearest_item(reference, focus.get()), keys);
}

void select_end(items_actions_i& actions, const items_key_view& grid, bool last, key_state keys)
{
    std::shared_ptr<drawable_item> target;
    for (const group_place& place : grid.layout.groups()) {
        const auto& items = place.group->items;
        if (items.empty())
            continue;
        // Empty groups are skipped, so they never clear the target. End runs through all groups
        // and keeps the last one with items; Home stops at the first.
        target = last ? items.back() : items.front();
        if (!last)
            break;
    }
    select_with(actions, target, keys);
    actions.stop_slideshow();
}

}  // namespace

items_key_result items_key_down(items_actions_i& actions, const items_key_view& grid, int key, key_state keys)
{
    // Tested before the switch, so that Alt+Left browses without also moving the focus.
    if (keys.alt) {
        if (key != vk::left && key != vk::right)
            return items_key_result::ignored;
        (void)actions.browse(/*forward=*/key == vk::right);  // nothing there: the history says so
        return items_key_result::handled;
    }
    switch (key) {
    case vk::enter:
        if (keys.control || keys.shift)
            return items_key_result::ignored;
        press_enter(actions);
        return items_key_result::handled;
    case vk::page_up:
    case vk::page_down:
        actions.stop_slideshow();
        select_page(actions, grid, key == vk::page_up ? -grid.view.cy : grid.view.cy, keys);
        return items_key_result::handled;
    case vk::end:
    case vk::home:
        select_end(actions, grid, key == vk::end, keys);
        return key == vk::home ? items_key_result::handled_show_top : items_key_result::handled_show_focus;
    case vk::left:
    case vk::right: select_step(actions, key == vk::right, keys); return items_key_result::handled;
    case vk::up:
    case vk::down: select_vertical(actions, key == vk::up, keys); return items_key_result::handled;
    default: return items_key_result::ignored;
    }
}

}  // namespace te
