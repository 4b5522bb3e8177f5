/*
 * Counts what a selection is made of and remembers the last counts. traits_of goes over the files
 * once; selection_traits_of calls it again only when the selection's generation differs from the
 * remembered one or is 0.
 */
#include "commands/selection_traits.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "shell/view_state.h"

#include <cstdint>

namespace te {

selection_traits traits_of(const item_set& selected)
{
    selection_traits out;
    out.folders = static_cast<int>(selected.folders.size());
    out.files = static_cast<int>(selected.files.size());
    for (const auto& file : selected.files) {
        out.photos += file->kind == file_kind::photo;
        // A photo adds to both photos and media, so the two counts overlap.
        out.media += file->kind == file_kind::photo || file->kind == file_kind::video || file->kind == file_kind::audio;
        out.cloud += file->origin == origin_cloud_listing;
        out.read_only += file->read_only;
        out.unwritable_pictures += !is_writable_picture(file->name);
    }
    return out;
}

const selection_traits& selection_traits_of(const view_state& state)
{
    // Generations are unique in the run, so one slot serves every state.
    static std::uint64_t generation = 0;
    static selection_traits traits;
    const std::uint64_t now = state.selection().selection_generation();
    if (now == 0 || now != generation) {  // 0: a state that never selected
        traits = traits_of(state.selection().selected());
        generation = now;
    }
    // This refers to the one shared slot, so a later call for another generation changes the
    // counts a caller still holds.
    return traits;
}

}  // namespace te
