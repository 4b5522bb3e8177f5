// shell/view_state.h: the browsing state, the one state every view and
// command works on: what is listed (the result of the current search), what
// is selected and focused, how the list is grouped, the view shown, the
// media display, the fades the views draw, the browse history and the item
// index. The main frame owns exactly one for the whole run.
//
// Invariants:
//  1. `selection` holds exactly the items of `groups` whose selected flag is
//     set, folders first, in display order (groups in order, each group's
//     items in order); only update_selection rebuilds it.
//  2. `focus` and `anchor` are empty or items of `display_items`.
//  3. Of the loads in flight only the one that raised `query_generation`
//     last applies its result, and only when no newer load began meanwhile.
//  4. `focus_name` is a pending request: the first applied result holding
//     an item of that name focuses and selects it and clears the name.
//
// Threads: every member is read and written on the user-interface thread.
// A load's query runs on an async worker and reads only `index` (under its
// own lock) and the atomics below; its result comes back as a task on the
// user-interface queue. The frame destroys the state only after every
// worker thread has been joined.
#pragma once

#include "catalogue/browse_actions.h"
#include "catalogue/item_break.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_set.h"
#include "catalogue/item_summary.h"
#include "catalogue/search.h"
#include "catalogue/sort_order.h"
#include "foundation/app_context.h"
#include "foundation/no_copy.h"
#include "media/av_clock.h"
#include "media/av_session.h"
#include "media/geometry.h"
#include "metadata/image.h"
#include "shell/history_state.h"
#include "shell/state_strategy.h"
#include "views/view_host.h"
#include "views/zoom_inset.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

class av_player_i;

namespace te {

class async_strategy;
class drawable_item;
class file_item;
class item_path_index;
class settings;
struct texture_state;

// An opacity 0-255 stepping towards its target at its own pace.
using animated_int = item_fade;

class view_state final : public no_copy, public view_host_i {
    // First, so that the members below can draw from the generator.
    app_context& m_context;
    const settings& m_options;
    std::minstd_rand m_random;

public:
    // Controls stay shown for this many 125 ms timer ticks after the last
    // mouse input (5 seconds).
    static constexpr std::int32_t controls_idle_ticks = 40;

    // A state for the run `context` that reacts through `state`, posts work
    // through `async`, plays through `player` on `clock`, lists from `index`
    // and reads "ShowRotated" and "Hidden" from `options`; all must outlive
    // it. Its fades' paces and its
    // zoom inset's step factor are drawn from a generator seeded with `seed`
    // (controls, hover, panel, searching, dim, items, zoom fades, the zoom
    // rectangle's step factor, then the grid fade), which also serves
    // random().
    view_state(app_context& context, const settings& options, state_strategy& state, async_strategy& async,
               av_player_i& player, av_clock& clock, item_index_state& index, std::uint32_t seed);
    // Empties the display and the list and drops focus and anchor.
    ~view_state() override;

    // ---- Accessors.

    // The next number 0..32767 of the state's generator.
    std::int32_t random();
    // Posts `task` to the user-interface thread / the async workers.
    void queue_ui(std::function<void()> task);
    void queue_async(std::function<void()> task);
    // The folder of the search's first selector; the user's Pictures folder
    // when the search has none. New files made by commands go there.
    folder_path current_folder() const;
    // The Rating of the first selected file that has one; 0 when none.
    std::int32_t selected_rating() const;
    // True when exactly one item is selected and the shown item is a local
    // photo, video or audio file (not a cloud listing item).
    bool can_edit_selection() const;
    // True when some selected file has both a Latitude and a Longitude.
    bool selection_has_location() const;
    // The rounded current place of the first display element; empty when
    // nothing is displayed.
    recti media_rect() const;
    // The pixel size of the first display element (its picture's size when
    // it stands for none), width and height exchanged for orientations 5-8
    // while "ShowRotated" is on; 0 × 0 when nothing is displayed.
    sizei media_pixel_size() const;
    // The picture of the display element showing `item` (the same object);
    // an empty picture when none does.
    pix::image find_loaded_image(const drawable_item* item) const;
    // Whether the media controls are shown: for controls_idle_ticks after the
    // last mouse input, while a command or menu runs, while an audio file is
    // shown, and while a dialog has disabled the main window.
    bool controls_visible() const;
    // Whether the screen saver and the display's power saving may run: not
    // in full screen, not during a slideshow, and not while media with
    // video or sound plays.
    bool screen_saver_allowed() const;

    // ---- Selection and focus (view_state_selection.cpp). Order is display
    // order: `groups` in order, each group's items in order.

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
    // Rebuilds `selection` from the selected flags; when it changed, sets
    // `shown_item` to the single selected file (empty for any other
    // selection) and tells the shell selection_changed. Silent when nothing
    // changed.
    void update_selection();
    // Groups `display_items` for `search` and `sort_order` into `groups` and
    // links every item to its group.
    void update_groups();
    // The next photo, video or audio item after `item` (before it, backwards),
    // wrapping to the first (last) media item of the list; empty when the
    // list has none.
    std::shared_ptr<drawable_item> next_item(const drawable_item* item, bool forward) const;
    // The first unselected item after the focus, else from the start; empty
    // when every item is selected.
    std::shared_ptr<drawable_item> next_unselected_item() const;
    // A plain click on next_item(focus, forward/backwards), when there is one.
    void select_next();
    void select_previous();

    // ---- Navigation (view_state_navigation.cpp).

    // A user's move to `target`. False, changing nothing, when a folder of it
    // is missing or not a folder, or when the active view refuses to be left.
    // Otherwise, when `target` is a new search: stops the slideshow, makes it
    // current and pushes it on the history (the entry left keeps the shown
    // item's name); switches to the items view; opens it. True.
    [[nodiscard]] bool navigate(const search_t& target);
    // Shows the folder of `path` with that file focused once it is listed.
    [[nodiscard]] bool open_path(const file_path& path);
    // Goes one entry back or forward in the history, restoring its focus
    // name. False when there is no entry there (the caller beeps) or the
    // navigation was refused.
    [[nodiscard]] bool browse_back();
    [[nodiscard]] bool browse_forward();
    // Loads `target`'s result without touching history, view or slideshow:
    // stored flags on the database thread, the query on an async worker, the
    // result applied here. `changed` (a new search) scrolls the view to the
    // top when the result is shown.
    void open(const search_t& target, bool changed);
    // Loads the current search again (files changed under it).
    void reopen();

    // What items and group headers ask of this state.
    browse_actions_i& actions() { return m_actions; }

    // ---- view_host_i: what the views ask.

    // The current opacity of a fade, and a new target for it (reached at
    // once while animations are off).
    int fade(view_fade which) const override;
    void aim_fade(view_fade which, int target) override;
    // Signals the run's repaint / layout event (coalesced by the frame).
    void request_repaint() override;
    void request_layout() override;
    // The shown view, and a switch to `mode` (the shell is told even when
    // it is shown already: titles and panels are refreshed).
    int shown_view() const override { return view_mode; }
    void show_view(int mode) override;

    // ---- Members (names as the views and commands use them).

    state_strategy& state;
    async_strategy& async;
    av_player_i& player;

    item_set display_items;                       // folders, then files, of the current result
    item_set selection;                           // see invariant 1
    std::shared_ptr<drawable_item> focus;         // the keyboard cursor
    std::shared_ptr<drawable_item> anchor;        // fixed end of a range selection
    std::vector<std::shared_ptr<item_break>> groups;
    item_summary display_summary;                 // folders counted, not their contents
    item_summary deep_summary;                    // with each folder's own summary
    search_t search;                              // the current search
    te::sort_order sort_order = te::sort_order::standard;  // also chooses the grouping
    std::string focus_name;                       // see invariant 4
    bool searching = false;  // a load is in flight: from open until the newest result is applied
    bool answered = false;   // the current search's result was applied (false while the first load runs)
    int view_mode = 0;                            // te::view_mode; 0 before the first view
    bool slideshow = false;
    bool play_requested = true;                   // a newly shown media item starts playing
    std::shared_ptr<file_item> shown_item;        // what the media display belongs to: the single selected file
    std::vector<std::shared_ptr<texture_state>> display;  // first = the shown picture
    double video_frame_time = -1.0;               // seconds; -1 none

    animated_int controls_fade;   // media controls
    animated_int hover_fade;      // hover highlight
    animated_int panel_fade;      // the bar over the media display
    animated_int searching_fade;  // 255 while a search loads
    animated_int dim_fade;        // 200 while a dialog is up
    animated_int items_fade;      // the views' content
    zoom_inset zoom;              // the zoom inset: its fade and gliding place
    animated_int grid_fade;       // the edit view's straighten grid

    sizei panel_size;             // area the media display fills
    bool full_screen = false;
    bool main_window_disabled = false;  // a modal dialog is up
    std::int32_t slideshow_ticks = 0;
    std::int32_t animation_period = 100;  // ms
    std::int32_t idle_ticks = 0;          // 125 ms ticks since the last mouse input

    av_clock& clock;                              // shared with the player
    av_media_info media_info;
    std::map<int, std::string> audio_devices;  // menu number -> device name
    history_state history;
    item_index_state& index;                      // the run's item index (own lock)

    // Raised by every query; a query whose value moved on drops its result.
    std::atomic<std::uint32_t> query_generation{0};
    // Queries running now (the views show that a search runs).
    std::atomic<std::int32_t> queries_running{0};
    // Set when a result was applied; the frame's timer reads and clears it.
    std::atomic<bool> result_changed{false};

private:
    class browse_adapter final : public browse_actions_i {
    public:
        explicit browse_adapter(view_state& owner) : m_owner(owner) {}
        void navigate(const search_t& target) override;
        void select_items(const std::vector<std::shared_ptr<drawable_item>>& items) override;
        void open_with_desktop(const file_path& path) override;
        void request_layout() override;

    private:
        view_state& m_owner;
    };

    [[nodiscard]] bool browse(int delta);
    struct load;  // what travels between the stages of a load
    void on_flags_loaded(std::shared_ptr<load> job);
    void run_query(const std::shared_ptr<load>& job);
    void apply_result(const search_t& target, item_set result, bool changed);

    animated_int next_fade();
    zoom_inset next_zoom();

    browse_adapter m_actions{*this};
};

}  // namespace te
