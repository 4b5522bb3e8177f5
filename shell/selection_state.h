// shell/selection_state.h: the listed items of the browsing state and what
// of them is selected and focused: the current result, its groups in
// display order, its summaries, the sort order that chooses the grouping,
// the selection, the focus and the range anchor.
//
// Invariants:
//  1. selected() holds exactly the grouped items whose selected flag is set,
//     folders first, in display order (groups in order, each group's items
//     in order); only update_selection rebuilds it. The items' flags are
//     the truth; the set is derived from them.
//  2. focus() and anchor() are empty or items of items().
//  3. groups() and both summaries always belong to items(): show() replaces
//     all of them at once.
//
// The shell hears focus_changed when the focus moves and selection_changed
// when the derived selection changes. User-interface thread only.
#pragma once

#include "catalogue/item_break.h"
#include "catalogue/item_set.h"
#include "catalogue/item_summary.h"
#include "catalogue/selection_traits.h"
#include "catalogue/sort_order.h"
#include "foundation/no_copy.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace te {

class browse_actions_i;
class drawable_item;
class media_playback;
class section_display_modes;
class state_strategy;
struct search_t;

class selection_state final : public no_copy {
public:
    // An empty list reporting to `shell`, whose selection `display` shows;
    // its group headers act through `actions` and keep their display modes
    // in `modes`. All outlive it.
    selection_state(state_strategy& shell, browse_actions_i& actions, section_display_modes& modes,
                    media_playback& display);

    // ---- What is listed.

    // Folders, then files, of the current result.
    const item_set& items() const { return m_items; }
    // The groups of items() in display order.
    const std::vector<std::shared_ptr<item_break>>& groups() const { return m_groups; }
    // The summary of items(), folders counted but not their contents; and
    // the one with each folder's own summary merged in.
    const item_summary& summary() const { return m_summary; }
    const item_summary& deep_summary() const { return m_deep_summary; }
    // The order the sort commands chose; it also chooses the grouping.
    te::sort_order order() const { return m_order; }
    // True when something is listed.
    bool has_items() const { return !m_items.folders.empty() || !m_items.files.empty(); }

    // Lists `result`, grouped for `search`: keeps the focus and the anchor
    // when they are listed there (drops them otherwise), makes the summaries and
    // groups anew. Then a plain click on `named` when it is listed; else,
    // after a navigation (not a reload of the same search) that kept no
    // focus, the first listed item is focused, so that the keys move from
    // it at once; when it is a photo, video or audio file and nothing is
    // selected it is selected too (the media display shows it, and the
    // commands act on what it shows). Then update_selection.
    void show(item_set result, const search_t& search, const std::shared_ptr<drawable_item>& named = nullptr,
              bool navigated = true);
    // Sets the sort order and groups the list again for `search`.
    void set_order(te::sort_order order, const search_t& search);
    // Makes both summaries anew (folder summaries changed under the items).
    void refresh_summaries();
    // Lists nothing: no items, groups, focus, anchor or selection. Silent.
    void clear();

    // ---- Selection and focus.

    const item_set& selected() const { return m_selected; }
    // A number that changes whenever selected() is replaced and that no
    // other selection of the run has had: queries may keep what they
    // worked out of a selection while it stays.
    std::uint64_t selection_generation() const { return m_generation; }
    // The counts of selected(), worked out again only when it was replaced:
    // the state pass of the menus reads them dozens of times in a row.
    const selection_traits& traits() const;
    // The keyboard cursor.
    const std::shared_ptr<drawable_item>& focus() const { return m_focus; }
    // True while the focus is where show() put it (the first item) and
    // nothing was clicked or stepped to since: nobody chose it. Such a focus
    // anchors no range.
    bool focus_unvisited() const { return m_focus_unvisited; }
    // The fixed end of a range selection.
    const std::shared_ptr<drawable_item>& anchor() const { return m_anchor; }

    // The click rule on `item` (nothing when it is not listed): plain click
    // selects only it and clears the anchor; `toggle` flips it and anchors
    // there; `extend` selects the range from the anchor (or the focus) to it,
    // keeping the other flags when `toggle` is held too. The item becomes the
    // focus (the shell is told when that changed). Then update_selection.
    void select(const std::shared_ptr<drawable_item>& item, bool toggle, bool extend);
    // Sets the selected flag of every item of `items` (after clearing every
    // listed item's flag unless `extend`); the first of them, when listed,
    // becomes the focus (empty otherwise; the anchor is cleared and the shell
    // told when the focus changes); then update_selection.
    void select_items(const std::vector<std::shared_ptr<drawable_item>>& items, bool extend);
    // Rebuilds selected() from the selected flags; when it changed, tells
    // the shell selection_changed and has the media display built anew for
    // it (a single selected file becomes its shown item, so leaving the
    // search records that file's name in the history). Silent when nothing
    // changed.
    void update_selection();
    // The next photo, video or audio item after `item` (before it, backwards),
    // wrapping to the first (last) media item of the list; empty when the
    // list has none.
    std::shared_ptr<drawable_item> next_item(const drawable_item* item, bool forward) const;
    // The first unselected item after the focus, else from the start; empty
    // when every item is selected.
    std::shared_ptr<drawable_item> next_unselected_item() const;
    // A plain click on next_item(focus, forward/backwards), when there is one;
    // forwards from a focus no one moved yet, on that focus itself when it
    // is a media item that is not selected (it is not shown).
    void select_next();
    void select_previous();

    // The Rating of the first selected file that has one; 0 when none.
    std::int32_t selected_rating() const;
    // True when some selected file has both a Latitude and a Longitude.
    bool selection_has_location() const;

private:
    void regroup(const search_t& search);

    state_strategy& m_shell;
    browse_actions_i& m_actions;
    section_display_modes& m_modes;
    media_playback& m_display;
    item_set m_items;
    std::vector<std::shared_ptr<item_break>> m_groups;
    item_summary m_summary;
    item_summary m_deep_summary;
    te::sort_order m_order = te::sort_order::standard;
    item_set m_selected;                    // see invariant 1
    std::uint64_t m_generation = 0;         // see selection_generation
    mutable selection_traits m_traits;      // of the selection of m_traits_generation
    mutable std::uint64_t m_traits_generation = 0;
    std::shared_ptr<drawable_item> m_focus;
    std::shared_ptr<drawable_item> m_anchor;
    bool m_focus_unvisited = false;  // see focus_unvisited
};

}  // namespace te
