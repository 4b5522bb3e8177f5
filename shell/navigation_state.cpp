// shell/navigation_state.cpp: moving the browsing state to a search and
// loading a search's result without blocking the user-interface thread.
//
// A load runs in three stages after the database thread has read the stored
// item flags:
//  1. flags stage (user-interface thread): asks the shell for the indexed
//     folders and hands the query to an async worker;
//  2. query stage (worker): asks the item index for the result, reusing
//     the objects of the shown items, and posts it back;
//  3. apply stage (user-interface thread): gives the reused shown items
//     what the query found for them (only this thread writes them), then
//     replaces the list, keeping focus and selection, groups it and tells
//     the shell.
// Every load takes a new generation when it starts (on the user-interface
// thread, in the order the user asked); a query stops early when the
// generation moves on, and a result whose generation is no longer the
// newest is dropped, by the worker and again before it is applied. So of
// two quick navigations only the second is shown, whichever query ends last.
#include "shell/navigation_state.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "catalogue/item_path_index.h"
#include "foundation/app_context.h"
#include "foundation/file_path.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "shell/media_display.h"
#include "shell/media_playback.h"
#include "shell/selection_state.h"
#include "shell/settings_values.h"
#include "shell/state_strategy.h"
#include "shell/view_fades.h"
#include "views/view_host.h"

#include <utility>

namespace te {

struct navigation_state::load {
    search_t search;
    item_path_index shown;  // the items listed when the load began, by path
    bool changed = false;
    std::uint32_t generation = 0;
    item_flag_map flags;
    index_folders folders;
};

namespace {

bool is_folder_present(folder_path folder)
{
    const std::uint32_t attributes = platform::folder_attributes(folder.str());
    return attributes != platform::invalid_file_attributes && (attributes & platform::attribute_directory);
}

}  // namespace

navigation_state::navigation_state(app_context& context, const settings& options, state_strategy& shell,
                                   async_strategy& async, item_index_state& index, selection_state& listing,
                                   media_display& media, media_playback& display, view_fades& fades)
    : m_context(context), m_options(options), m_shell(shell), m_async(async), m_index(index), m_listing(listing),
      m_media(media), m_display(display), m_fades(fades)
{
}

folder_path navigation_state::current_folder() const
{
    if (!m_search.selectors.empty())
        return m_search.selectors.front().folder;
    const std::string pictures = platform::user_folder_path(platform::user_folder::pictures);
    return folder_path(pictures.empty() ? platform::home_folder() : pictures);
}

void navigation_state::show_view(int mode)
{
    if (!m_shell.has_view(mode))
        return;
    m_view_mode = mode;
    m_shell.view_changed(mode);
}

bool navigation_state::navigate(const search_t& target)
{
    for (const item_selector& selector : target.selectors)
        if (!is_folder_present(selector.folder))
            return false;
    if (m_shell.prompt_unsaved_changes(target))
        return false;
    const bool changed = target.compare(m_search) != 0;
    if (changed) {
        m_media.stop_slideshow();
        m_search = target;
        m_history.push(target, left_item_name());
    }
    if (m_view_mode != te::view_mode::items)
        show_view(te::view_mode::items);
    open(target, changed);
    return true;
}

bool navigation_state::open_path(const file_path& path)
{
    search_t target;
    target.selectors.push_back(item_selector{path.folder()});
    return navigate_focusing(target, path.name().c_str());
}

bool navigation_state::navigate_focusing(const search_t& target, std::string name)
{
    std::string previous = std::exchange(m_focus_name, std::move(name));
    if (navigate(target))
        return true;
    m_focus_name = std::move(previous);  // a refused move changes nothing
    return false;
}

bool navigation_state::browse_back()
{
    return browse(-1);
}

bool navigation_state::browse_forward()
{
    return browse(+1);
}

bool navigation_state::browse(int delta)
{
    // The entry left keeps the name of the item shown now (it is recorded
    // again whenever the entry is left); the one reached gives back the name
    // it kept.
    m_history.record_focus(left_item_name());
    std::optional<history_entry> reached = m_history.step(delta);
    if (!reached) {
        m_shell.beep();  // nothing lies that way
        return false;
    }
    std::string previous = std::exchange(m_focus_name, std::move(reached->focus_name));
    if (navigate(reached->search))
        return true;
    // A refused move changes nothing: back to the entry we were on.
    (void)m_history.step(-delta);
    m_focus_name = std::move(previous);
    return false;
}

std::string navigation_state::left_item_name() const
{
    std::string shown = m_media.shown_name();
    if (!shown.empty())
        return shown;
    // A folder or a selection of several shows nothing: the user's place is
    // the focus, unless it is only where the list put it.
    const std::shared_ptr<drawable_item>& focus = m_listing.focus();
    if (!focus || m_listing.focus_unvisited())
        return {};
    return focus->name.c_str();
}

void navigation_state::open(const search_t& target, bool changed)
{
    auto job = std::make_shared<load>();
    job->search = target;
    job->shown.add(m_listing.items());
    job->changed = changed;
    job->generation = ++m_generation;
    job->folders = m_shell.index_folders();
    m_searching = true;
    if (changed)
        m_answered = false;
    m_fades.aim(view_fade::searching, 255);
    m_async.load_item_flags([this, job](item_flag_map flags) {
        job->flags = std::move(flags);
        on_flags_loaded(std::move(job));
    });
}

void navigation_state::reopen()
{
    open(m_search, /*changed=*/false);
    m_display.update_display();
}

void navigation_state::reopen_focusing(std::string name)
{
    m_focus_name = std::move(name);
    reopen();
}

void navigation_state::on_flags_loaded(std::shared_ptr<load> job)
{
    // On an async worker: the query need not wait for the user-interface
    // thread, which at start is still making the window.
    if (job->generation != m_generation.load())
        return;  // a newer load began meanwhile
    m_async.queue_async([this, job = std::move(job)] { run_query(job); });
}

void navigation_state::run_query(const std::shared_ptr<load>& job)
{
    const scope_locked_inc running(m_queries_running);
    m_context.events.layout.set();
    query_inputs inputs;
    inputs.shown = &job->shown;
    inputs.folders = &job->folders;
    inputs.flags = &job->flags;
    inputs.generation = &m_generation;
    inputs.generation_value = job->generation;
    inputs.show_hidden = m_options.hidden.load();
    query_result result = m_index.query_items(job->search, inputs);
    if (m_context.is_closing() || m_generation.load() != job->generation)
        return;
    m_async.queue_ui([this, job, result = std::move(result)]() mutable {
        if (job->generation == m_generation.load())
            apply_result(job->search, std::move(result).apply(), job->changed);
    });
}

void navigation_state::apply_result(const search_t& target, item_set result, bool changed)
{
    m_fades.aim(view_fade::searching, 0);
    m_searching = false;
    m_answered = true;
    const std::shared_ptr<drawable_item> named =
        m_focus_name.empty() ? nullptr : result.find_by_name(m_focus_name.c_str());
    m_listing.show(std::move(result), m_search, named, /*navigated=*/changed);
    if (named)
        m_focus_name.clear();
    m_display.refresh_pictures();
    m_shell.items_changed(target, changed);
    m_context.events.layout.set();
    m_context.events.first_items.set();
    m_result_changed = true;
}

}  // namespace te
