// shell/navigation_state.h: where the browsing state is: the current search,
// the view shown, the browse history, a focus name waiting for its item,
// and the loads of search results in flight.
//
// Invariants:
//  1. Of the loads in flight only the one that raised the generation last
//     applies its result, and only when no newer load began meanwhile.
//  2. The pending focus name is a request: the first applied result holding
//     an item of that name focuses and selects it and clears the name.
//  3. A refused move (a missing folder, a view that will not be left)
//     changes nothing: search, history, view and pending name stay.
//
// Threads: user-interface thread, except a load's query, which runs on an
// async worker and reads only the item index (under its own lock) and the
// atomics below; its result comes back as a task on the user-interface
// queue. The owner destroys this object only after every worker thread has
// been joined.
#pragma once

#include "catalogue/search.h"
#include "foundation/folder_path.h"
#include "foundation/no_copy.h"
#include "shell/history_state.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace te {

class app_context;
class async_strategy;
class file_path;
class item_index_state;
class item_set;
class media_display;
class media_playback;
class selection_state;
class settings;
class state_strategy;
class view_fades;

class navigation_state final : public no_copy {
public:
    // Nothing shown yet (view 0, empty search and history). Loads list from
    // `index` through `async`, show their results in `listing`, aim the
    // searching fade of `fades`, stop the slideshow of `media` and name its
    // shown item in the history, ask and tell `shell`, read "Hidden" from
    // `options` and stop when `context` closes; all outlive it.
    navigation_state(app_context& context, const settings& options, state_strategy& shell, async_strategy& async,
                     item_index_state& index, selection_state& listing, media_display& media,
                     media_playback& display, view_fades& fades);

    // The current search.
    const search_t& search() const { return m_search; }
    // The folder of the search's first selector; the user's Pictures folder
    // when the search has none. New files made by commands go there.
    folder_path current_folder() const;
    // The name of an item to focus once a result holds it; "" none.
    const std::string& pending_focus_name() const { return m_focus_name; }
    const history_state& history() const { return m_history; }

    // The shown view (te::view_mode; 0 before the first), and a switch to
    // `mode` (the shell is told even when it is shown already: titles and
    // panels are refreshed). A mode the shell has no view for is never
    // switched to: nothing would be shown and nothing would lead back.
    int shown_view() const { return m_view_mode; }
    void show_view(int mode);

    // A user's move to `target`. False, changing nothing, when a folder of it
    // is missing or not a folder, or when the active view refuses to be left.
    // Otherwise, when `target` is a new search: stops the slideshow, makes it
    // current and pushes it on the history (the entry left keeps the shown
    // item's name, else the focused item's); switches to the items view;
    // opens it. True.
    [[nodiscard]] bool navigate(const search_t& target);
    // Shows the folder of `path` with that file focused once it is listed.
    [[nodiscard]] bool open_path(const file_path& path);
    // navigate(target) with the item named `name` focused once a result
    // lists it; a refused move keeps the name that was waiting before.
    [[nodiscard]] bool navigate_focusing(const search_t& target, std::string name);
    // Goes one entry back or forward in the history, restoring its focus
    // name. False when there is no entry there (the shell is told to beep)
    // or the navigation was refused.
    [[nodiscard]] bool browse_back();
    [[nodiscard]] bool browse_forward();
    // Loads `target`'s result without touching history, view or slideshow:
    // stored flags on the database thread, the query on an async worker, the
    // result applied here. `changed` (a new search) scrolls the view to the
    // top when the result is shown.
    void open(const search_t& target, bool changed);
    // Loads the current search again (files changed under it) and builds
    // the media display anew.
    void reopen();
    // reopen() with the item named `name` focused once the result lists it
    // (something new made in the shown folder).
    void reopen_focusing(std::string name);

    // True from a load's start until the newest load's result is applied.
    bool searching() const { return m_searching; }
    // True once the current search's result was applied; false while the
    // first load of a new search runs.
    bool answered() const { return m_answered; }

    // Queries running now (the views show that a search runs). Any thread.
    std::int32_t queries_running() const { return m_queries_running.load(); }
    // Whether a result was applied since the last call; clears the mark.
    bool take_result_changed() { return std::exchange(m_result_changed, false); }

private:
    struct load;  // what travels between the stages of a load

    [[nodiscard]] bool browse(int delta);
    // The name the history keeps for the search being left: the shown
    // item's, else the focus the user moved to (a folder, one of several
    // selected items); "" when neither.
    std::string left_item_name() const;
    void on_flags_loaded(std::shared_ptr<load> job);
    void run_query(const std::shared_ptr<load>& job);
    void apply_result(const search_t& target, item_set result, bool changed);

    app_context& m_context;
    const settings& m_options;
    state_strategy& m_shell;
    async_strategy& m_async;
    item_index_state& m_index;
    selection_state& m_listing;
    media_display& m_media;
    media_playback& m_display;
    view_fades& m_fades;

    search_t m_search;
    std::string m_focus_name;  // see invariant 2
    int m_view_mode = 0;
    history_state m_history;
    bool m_result_changed = false;
    bool m_searching = false;
    bool m_answered = false;
    // Raised by every load; a query whose value moved on drops its result.
    std::atomic<std::uint32_t> m_generation{0};
    std::atomic<std::int32_t> m_queries_running{0};
};

}  // namespace te
