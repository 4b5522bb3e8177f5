/*
 * Reads the user's choice of locations from the settings store and resolves it into included and
 * excluded folder sets. index_settings::read lays stored values over the defaults;
 * index_folders_from_settings collects user and cloud folders, sorts the custom locations into
 * paths and volume labels, matches the labels against the listed volumes, and last removes from
 * the included set what is also excluded. The result reflects the disk and volumes at the time of
 * the call, so a volume mounted later needs a new one.
 */
#include "catalogue/index_locations.h"

#include "foundation/known_folders.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/user_folders.h"

#include <set>
#include <vector>

namespace te {

namespace {

constexpr char index_key[] = "Index";

void read_flag(const platform::registry& store, const char* name, bool& flag)
{
    // A missing value leaves flag as it was, which is how the defaults of index_settings survive;
    // a stored 0 switches it off, any other number on.
    if (const auto value = store.read_dword(index_key, name))
        flag = *value != 0;
}

void add_existing(std::unordered_set<folder_path>& set, folder_path folder)
{
    if (!folder.is_empty() && folder.exists())
        set.insert(folder);
}

// The text of a custom location and whether it is left out: a '-' as its
// first character that is not a blank or a tab leaves the rest out.
std::pair<std::string, bool> split_location(const std::string& text)
{
    // " -/photos/private" gives "/photos/private" and true. Blanks behind the dash, or before a
    // text without one, are kept.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] == '-')
        return {text.substr(first + 1), true};
    return {text, false};
}

}  // namespace

index_settings index_settings::read(const platform::registry& store)
{
    index_settings out;
    read_flag(store, "Pictures", out.pictures);
    read_flag(store, "Video", out.video);
    read_flag(store, "Music", out.music);
    read_flag(store, "Documents", out.documents);
    read_flag(store, "Desktop", out.desktop);
    read_flag(store, "Download", out.download);
    read_flag(store, "DropBox", out.dropbox);
    read_flag(store, "SkyDrive", out.skydrive);
    read_flag(store, "GoogleDrive", out.google_drive);
    const auto paths = store.read_strings(index_key, "Path");  // each one read on its own
    // Both arrays share the index, so a value keeps its slot, and an absent one becomes an empty
    // text that index_folders_from_settings skips.
    for (std::size_t i = 0; i < paths.size(); ++i)
        out.paths[i] = paths[i].value_or(std::string());
    return out;
}

index_folders index_folders_from_settings(const index_settings& settings, const platform::removable_volumes_i& volumes)
{
    index_folders out;
    const std::pair<bool, platform::user_folder> user_folders[] = {
        {settings.pictures, platform::user_folder::pictures}, {settings.video, platform::user_folder::videos},
        {settings.music, platform::user_folder::music},       {settings.documents, platform::user_folder::documents},
        {settings.desktop, platform::user_folder::desktop},   {settings.download, platform::user_folder::downloads},
    };
    for (const auto& [wanted, which] : user_folders) {
        if (!wanted)
            continue;
        std::vector<folder_path> found;
        known_folders::add_library_folders(which, found);
        for (const folder_path& folder : found)
            add_existing(out.included, folder);
    }
    if (settings.dropbox)
        add_existing(out.included, known_folders::dropbox());
    if (settings.skydrive)
        add_existing(out.included, known_folders::onedrive());
    if (settings.google_drive)
        add_existing(out.included, known_folders::google_drive());

    std::set<std::string> included_labels;
    std::set<std::string> excluded_labels;
    for (const std::string& text : settings.paths) {
        if (text.empty())
            continue;
        const auto [location, left_out] = split_location(text);
        if (location.empty())
            continue;
        const folder_path folder(location);
        // Only an absolute path that exists counts as a folder. A missing one is kept as a label
        // instead and then matches nothing unless a volume bears that very text.
        if (location.starts_with('/') && folder.exists())
            (left_out ? out.excluded : out.included).insert(folder);
        else
            (left_out ? excluded_labels : included_labels).insert(location);
    }
    for (const platform::removable_volume& volume : volumes.list()) {
        // The two tests are independent: a label listed both ways puts the volume's root in both
        // sets, and the last pass settles it as excluded.
        if (included_labels.contains(volume.label))
            out.included.insert(folder_path(volume.root));
        if (excluded_labels.contains(volume.label))
            out.excluded.insert(folder_path(volume.root));
    }
    // This has to follow the volumes, which may add exclusions. It drops equal paths only: an
    // included /photos/a under an excluded /photos stays in the set, and is_indexed turns it away.
    for (const folder_path& folder : out.excluded)
        out.included.erase(folder);
    return out;
}

}  // namespace te
