// foundation/known_folders.cpp: the data folder, cloud-drive folders and
// data files.
#include "foundation/known_folders.h"

#include "foundation/json_reader.h"
#include "platform/file_system.h"
#include "platform/file_trust.h"
#include "platform/private_folder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace te::known_folders {

namespace {

folder_path home_plus(std::string_view name)
{
    const std::string home = platform::home_folder();
    return home.empty() ? folder_path() : folder_path::from_text(home.c_str()).combine(name);
}

bool is_folder(const folder_path& folder)
{
    return !folder.is_empty() && folder.exists();
}

// The program's own private folder "Tessavorin" under the XDG base folder
// `base` (made, with its missing parents, mode 0700, once every folder and
// link on the way is judged; an existing one of another user's, or one
// reached through a folder or link another user may change, is left
// alone); empty when `base` is.
folder_path private_folder_under(const std::string& base)
{
    if (base.empty())
        return folder_path();
    const folder_path folder = folder_path::from_text(base.c_str()).combine("Tessavorin");
    (void)platform::ensure_private_folder(folder.str());
    return folder;
}

// Why the folder `base` + "/Tessavorin" must not be used, once one of this
// user's that is open to others has been made private (as every road to it
// does); empty when it may be used, is missing, or `base` is empty.
std::string refusal_under(const std::string& base)
{
    if (base.empty())
        return {};
    const std::string folder = base + "/Tessavorin";
    if (folder_path::from_text(folder.c_str()).exists())
        (void)platform::ensure_private_folder(folder);
    const std::optional<std::string> why = platform::private_folder_refusal(folder);
    return why ? *why : std::string();
}

}  // namespace

folder_path app_data()
{
    return private_folder_under(platform::data_home());
}

folder_path app_cache()
{
    return private_folder_under(platform::cache_home());
}

std::string own_folders_refusal()
{
    (void)app_data();
    (void)app_cache();
    for (const std::string& base : {platform::config_home(), platform::data_home(), platform::cache_home()}) {
        const std::string why = refusal_under(base);
        if (!why.empty())
            return "Tessavorin cannot keep its settings and data safe: " + why
                   + ". Only you may own and change the folders it keeps them in. Move that folder away "
                     "(or give it back to yourself, mode 0700) and start Tessavorin again.";
    }
    return {};
}

std::string set_aside_notice()
{
    const std::vector<std::string> entries = platform::take_set_aside_entries();
    if (entries.empty())
        return {};
    std::string names;
    for (const std::string& entry : entries)
        names += (names.empty() ? "" : ", ") + entry;
    return "A folder Tessavorin keeps your data in was open to other users. What another user could have put "
           "or kept there was set aside, not used: "
           + names + " (each renamed with \".set-aside\" added). Look at what was set aside, then remove it.";
}

folder_path dropbox()
{
    const folder_path candidate = home_plus("Dropbox");
    if (is_folder(candidate))
        return candidate;
    const folder_path settings = home_plus(".dropbox");
    if (!settings.is_empty()) {
        const util::json::value info = util::json::parse_file(file_path(settings, "info.json"));
        for (const char* account : {"personal", "business"}) {
            const std::string& path = info[account]["path"].text;
            const folder_path folder = folder_path::from_text(path.c_str());
            if (!path.empty() && path.front() == '/' && is_folder(folder))
                return folder;
        }
    }
    return candidate;
}

folder_path onedrive()
{
    const folder_path candidate = home_plus("OneDrive");
    return is_folder(candidate) ? candidate : home_plus("SkyDrive");
}

folder_path google_drive()
{
    return home_plus("Google Drive");
}

void add_library_folders(platform::user_folder library, std::vector<folder_path>& folders)
{
    const std::string path = platform::user_folder_path(library);
    if (path.empty())
        return;
    const folder_path folder = folder_path::from_text(path.c_str());
    if (is_folder(folder) && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

}  // namespace te::known_folders

namespace te {

std::vector<std::string> program_data_folders()
{
    std::vector<std::string> folders;
    const std::string program = platform::executable_folder();
    if (!program.empty()) {
        folders.push_back(program);
        folders.push_back(program + "/../share/tessavorin");
    }
    folders.emplace_back(TSV_INSTALL_DATADIR);
    return folders;
}

file_path find_data_file(std::string_view name)
{
    for (const std::string& folder : program_data_folders()) {
        const file_path candidate(folder_path::from_text(folder.c_str()), name);
        if (platform::file_exists(candidate.str()))
            return candidate;
    }
    return file_path(known_folders::app_data(), name);
}

std::string program_temp_ledger_path()
{
    const folder_path folder = known_folders::app_data();
    return folder.is_empty() ? std::string() : folder.str() + "/temporary-files";
}

}  // namespace te
