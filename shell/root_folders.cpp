// shell/root_folders.cpp: the weighted root locations.
#include "shell/root_folders.h"

#include "foundation/item_selector.h"
#include "metadata/file_type.h"

namespace te {

namespace {

// Gathers weights from one source after another in a table local to the call, then adds to the
// caller's table only the folders that exist. A user or indexed folder counts only while no
// earlier source has named it, so the order of the sources is part of the result.
bool is_absolute(const folder_path& folder)
{
    return folder.c_str()[0] == '/';
}

bool holds_known_files(const folder_path& folder, bool show_hidden)
{
    const item_selector selector{folder};
    return selector.has_known_files(show_hidden,
                                    [](const char* name) { return file_type::find(name).kind != file_kind::other; });
}

// +1 for a folder no source named yet that is absolute and holds a file
// the program shows.
void add_if_new_with_files(folder_weights& weights, const folder_path& folder, bool show_hidden)
{
    // The listing of the disk comes last, so it is done only for a new absolute folder. One named
    // by both the user and the indexed folders gets 1, not 2.
    if (folder.is_empty() || weights.contains(folder) || !is_absolute(folder) ||
        !holds_known_files(folder, show_hidden))
        return;
    ++weights[folder];
}

void add_search_folders(folder_weights& weights, const search_t& search, int weight, bool sub_folders,
                        bool show_hidden)
{
    for (const item_selector& selector : search.selectors) {
        if (!sub_folders) {
            if (selector.folder.exists())
                weights[selector.folder] += weight;
            continue;
        }
        item_selector direct{selector.folder};
        for (const listed_folder& found : direct.list_folders(show_hidden))
            weights[found.folder] += weight;
    }
}

}  // namespace

void add_root_folders(const root_sources& sources, folder_weights& result)
{
    // Kept apart from result, whose earlier weights would otherwise make a folder look already
    // named.
    folder_weights weights;
    const bool hidden = sources.show_hidden;
    if (sources.search)
        add_search_folders(weights, *sources.search, 1, /*sub_folders=*/true, hidden);
    for (const folder_path& drive : sources.drives)
        ++weights[drive];
    // Must run before the recent folders: a home folder with known files that is also recent gets
    // 1 + 2 = 3, but only 2 if the recent folders went first.
    for (const folder_path& folder : sources.user_folders)
        add_if_new_with_files(weights, folder, hidden);
    for (const folder_path& folder : sources.index_folders)
        add_if_new_with_files(weights, folder, hidden);
    for (const folder_path& folder : sources.recent)
        if (is_absolute(folder))
            weights[folder] += 2;
    for (const search_t* search : sources.history)
        if (search)
            add_search_folders(weights, *search, 2, /*sub_folders=*/false, hidden);
    for (const folder_path& folder : sources.kept)
        if (!folder.is_empty() && folder.exists())
            weights[folder] += 2;
    // Drives and recent folders get their existence test only here.
    for (const auto& [folder, weight] : weights)
        if (!folder.is_empty() && folder.exists())
            result[folder] += weight;
}

}  // namespace te
