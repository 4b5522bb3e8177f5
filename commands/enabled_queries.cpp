#include "commands/enabled_queries.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "shell/view_state.h"

#include <string>

namespace te {
namespace {

// Whether `selected` holds at least one folder or file.
bool has_items(const item_set& selected)
{
    return !selected.folders.empty() || !selected.files.empty();
}

// The processing check of every kind, folders allowed or not; the reasons
// are dropped.
bool processable(const item_set& selected, int accepted, bool folders_allowed)
{
    std::string ignored;
    return has_items(selected) && selected.can_process(ignored, "", accepted, folders_allowed);
}

}  // namespace

bool enabled_for_files(const item_set& selected)
{
    return processable(selected, accept_all, false);
}

bool enabled_for_files_or_folders(const item_set& selected)
{
    return processable(selected, accept_all, true);
}

bool enabled_for_photos(const item_set& selected)
{
    return processable(selected, accept_photos, false);
}

bool enabled_for_modifiable(const item_set& selected)
{
    std::string ignored;
    return has_items(selected) && selected.can_modify(ignored, false);
}

bool enabled_for_files(const view_state& state)
{
    return enabled_for_files(state.selection().selected());
}

bool enabled_for_files_or_folders(const view_state& state)
{
    return enabled_for_files_or_folders(state.selection().selected());
}

bool enabled_for_photos(const view_state& state)
{
    return enabled_for_photos(state.selection().selected());
}

bool enabled_for_modifiable(const view_state& state)
{
    return enabled_for_modifiable(state.selection().selected());
}

bool enabled_for_focus(const view_state& state)
{
    return state.selection().focus() != nullptr;
}

bool enabled_for_cloud_focus(const view_state& state)
{
    const auto& focus = state.selection().focus();
    if (!focus)
        return false;
    item_set as_set;
    focus->add_to(as_set);
    return as_set.folders.empty() && as_set.files.size() == 1 &&
           as_set.files.front()->origin == origin_cloud_listing;
}

bool enabled_for_folder_view(const view_state& state)
{
    return !state.navigation().search().selectors.empty();
}

}  // namespace te
