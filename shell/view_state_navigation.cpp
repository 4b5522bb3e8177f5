// shell/view_state_navigation.cpp: moving the browsing state to a search and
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
#include "shell/view_state.h"

#include "catalogue/async_strategy.h"
#include "catalogue/file_item.h"
#include "catalogue/item_path_index.h"
#include "platform/file_system.h"
#include "shell/settings_values.h"

#include <utility>

namespace te {

struct view_state::load {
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

bool view_state::navigate(const search_t& target)
{
    for (const item_selector& selector : target.selectors)
        if (!is_folder_present(selector.folder))
            return false;
    if (state.prompt_unsaved_changes(target))
        return false;
    const bool changed = target.compare(search) != 0;
    if (changed) {
        slideshow = false;
        slideshow_ticks = 0;
        search = target;
        history.push(target, shown_item ? shown_item->name.c_str() : "");
    }
    if (view_mode != te::view_mode::items)
        show_view(te::view_mode::items);
    open(target, changed);
    return true;
}

bool view_state::open_path(const file_path& path)
{
    std::string previous = std::exchange(focus_name, path.name().c_str());
    search_t target;
    target.selectors.push_back(item_selector{path.folder()});
    if (navigate(target))
        return true;
    focus_name = std::move(previous);  // a refused move changes nothing
    return false;
}

bool view_state::browse_back()
{
    return browse(-1);
}

bool view_state::browse_forward()
{
    return browse(+1);
}

bool view_state::browse(int delta)
{
    // The entry left keeps the name of the item shown now (it is recorded
    // again whenever the entry is left); the one reached gives back the name
    // it kept.
    history.record_focus(shown_item ? shown_item->name.c_str() : "");
    search_t target;
    std::string name;
    if (!history.step(delta, target, name))
        return false;
    std::string previous = std::exchange(focus_name, std::move(name));
    if (navigate(target))
        return true;
    // A refused move changes nothing: back to the entry we were on.
    (void)history.step(-delta, target, name);
    focus_name = std::move(previous);
    return false;
}

void view_state::open(const search_t& target, bool changed)
{
    auto job = std::make_shared<load>();
    job->search = target;
    job->shown.add(display_items);
    job->changed = changed;
    job->generation = ++query_generation;
    searching = true;
    if (changed)
        answered = false;
    aim_fade(view_fade::searching, 255);
    async.load_item_flags([this, job](item_flag_map flags) {
        job->flags = std::move(flags);
        on_flags_loaded(std::move(job));
    });
}

void view_state::reopen()
{
    open(search, /*changed=*/false);
}

void view_state::on_flags_loaded(std::shared_ptr<load> job)
{
    if (job->generation != query_generation.load())
        return;  // a newer load began meanwhile
    job->folders = state.index_folders();
    async.queue_async([this, job = std::move(job)] { run_query(job); });
}

void view_state::run_query(const std::shared_ptr<load>& job)
{
    const scope_locked_inc running(queries_running);
    m_context.events.layout.set();
    query_inputs inputs;
    inputs.shown = &job->shown;
    inputs.folders = &job->folders;
    inputs.flags = &job->flags;
    inputs.generation = &query_generation;
    inputs.generation_value = job->generation;
    inputs.show_hidden = m_options.hidden.load();
    query_result result = index.query_items(job->search, inputs);
    if (m_context.is_closing() || query_generation.load() != job->generation)
        return;
    async.queue_ui([this, job, result = std::move(result)]() mutable {
        if (job->generation == query_generation.load())
            apply_result(job->search, std::move(result).apply(), job->changed);
    });
}

void view_state::apply_result(const search_t& target, item_set result, bool changed)
{
    aim_fade(view_fade::searching, 0);
    searching = false;
    answered = true;
    const std::shared_ptr<drawable_item> named = focus_name.empty() ? nullptr : result.find_by_name(focus_name.c_str());
    // Focus and range anchor stay when their items are listed again (a
    // reload hands the same objects back), so a range being extended
    // keeps its start while thumbnails arrive.
    const bool focus_kept = result.contains(focus.get());
    const bool anchor_kept = result.contains(anchor.get());
    display_items = std::move(result);
    if (!focus_kept)
        focus.reset();
    if (!anchor_kept)
        anchor.reset();
    display_summary = display_items.summary(/*include_folder_contents=*/false);
    deep_summary = display_items.summary(/*include_folder_contents=*/true);
    update_groups();
    if (named) {
        select(named, /*toggle=*/false, /*extend=*/false);
        focus_name.clear();
    }
    update_selection();
    state.items_changed(target, changed);
    m_context.events.layout.set();
    result_changed = true;
}

}  // namespace te
