/*
 * Answers whether a command applies to the current selection or focus item. The selection rules
 * are written once, as private checks over a selection_traits tally, and build on each other: the
 * checks for photos, media and modifiable files all start from the one for files. Each public pair
 * differs only in where the tally comes from: the item_set overload counts with traits_of, the
 * view_state overload takes the selection's own traits.
 */
#include "commands/enabled_queries.h"

#include "catalogue/drawable_item.h"
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "catalogue/selection_traits.h"
#include "shell/view_state.h"

#include <string>

namespace te {
namespace {

// The checks of item_set's can_process and can_modify over the counts.
bool files(const selection_traits& t)
{
    return !t.empty() && t.cloud == 0 && t.folders == 0;
}

bool files_or_folders(const selection_traits& t)
{
    return !t.empty() && t.cloud == 0;
}

bool photos(const selection_traits& t)
{
    // Comparing the counts demands that every file is a photo: 3 files with 2 photos fail. An
    // empty selection would pass as 0 == 0, but files() has already turned it down.
    return files(t) && t.photos == t.files;
}

bool media(const selection_traits& t)
{
    return files(t) && t.media == t.files;
}

bool modifiable(const selection_traits& t)
{
    return files(t) && t.read_only == 0;
}

bool modifiable_images(const selection_traits& t)
{
    return modifiable(t) && t.unwritable_pictures == 0;
}

}  // namespace

bool enabled_for_files(const item_set& selected)
{
    return files(traits_of(selected));
}

bool enabled_for_files_or_folders(const item_set& selected)
{
    return files_or_folders(traits_of(selected));
}

bool enabled_for_photos(const item_set& selected)
{
    return photos(traits_of(selected));
}

bool enabled_for_media(const item_set& selected)
{
    return media(traits_of(selected));
}

bool enabled_for_modifiable(const item_set& selected)
{
    return modifiable(traits_of(selected));
}

bool enabled_for_modifiable_images(const item_set& selected)
{
    return modifiable_images(traits_of(selected));
}

bool enabled_for_files(const view_state& state)
{
    return files(state.selection().traits());
}

bool enabled_for_files_or_folders(const view_state& state)
{
    return files_or_folders(state.selection().traits());
}

bool enabled_for_photos(const view_state& state)
{
    return photos(state.selection().traits());
}

bool enabled_for_media(const view_state& state)
{
    return media(state.selection().traits());
}

bool enabled_for_modifiable(const view_state& state)
{
    return modifiable(state.selection().traits());
}

bool enabled_for_modifiable_images(const view_state& state)
{
    return modifiable_images(state.selection().traits());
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
    // Adding the focus item to an empty set sorts it into folders or files, so its kind can be
    // read without a cast. The size is tested before front(), which must not be called on an empty
    // list.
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
