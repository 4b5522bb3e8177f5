// commands/enabled_queries.h: the enabled queries that many commands
// share. Each tests the selection or the focus item; the reasons the item
// set checks collect are thrown away, so a query never shows anything. A
// command repeats its check with its own wording when it is invoked. The
// checks over a view_state read its selection's counts
// (selection_state::traits, catalogue/selection_traits.h).
#pragma once

namespace te {

class item_set;
class view_state;

// The selection checks, over `selected`:
// at least one item, and no folder or online-listing item among them.
bool enabled_for_files(const item_set& selected);
// As enabled_for_files, but folders allowed.
bool enabled_for_files_or_folders(const item_set& selected);
// At least one item, all of them photos (no folder, no online-listing item).
bool enabled_for_photos(const item_set& selected);
// At least one item, all of them photos, videos or audio files.
bool enabled_for_media(const item_set& selected);
// At least one item, none a folder, an online-listing item or read-only.
bool enabled_for_modifiable(const item_set& selected);
// As enabled_for_modifiable, and every file a picture the encoders write
// (JPEG, PNG, TIFF, GIF): pictures edited in place.
bool enabled_for_modifiable_images(const item_set& selected);

// The same checks over the selection of `state`.
bool enabled_for_files(const view_state& state);
bool enabled_for_files_or_folders(const view_state& state);
bool enabled_for_photos(const view_state& state);
bool enabled_for_media(const view_state& state);
bool enabled_for_modifiable(const view_state& state);
bool enabled_for_modifiable_images(const view_state& state);
// A focus item exists.
bool enabled_for_focus(const view_state& state);
// A focus item exists and it is an item of an online service's listing.
bool enabled_for_cloud_focus(const view_state& state);
// The shown search lists at least one folder.
bool enabled_for_folder_view(const view_state& state);

}  // namespace te
