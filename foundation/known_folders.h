// foundation/known_folders.h: folders the program derives from the user's
// session rather than from its settings: its data folder, the local folders
// of the cloud-drive clients, the user folders that stand in for the media
// libraries, and the program's own data files. Nothing here reports an
// error: callers test the results for existence where it matters. Read
// afresh on every call; any thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "platform/user_folders.h"

#include <string>
#include <string_view>
#include <vector>

namespace te::known_folders {

// $XDG_DATA_HOME/Tessavorin (else ~/.local/share/Tessavorin), created with
// its missing parents on first use, each new one with mode 0700 whatever
// the umask (existing parents are left as they are); an existing one of
// this user's open to others is made 0700, one of another user's is left
// alone (own_folders_refusal tells). The same path on every call, also
// when it could not be created or is refused.
folder_path app_data();

// $XDG_CACHE_HOME/Tessavorin (else ~/.cache/Tessavorin): what the program
// can make again (the thumbnails' file). Created as app_data is.
folder_path app_cache();

// Why the program must not write into its own folders: the settings
// folder ($XDG_CONFIG_HOME/Tessavorin, when it exists), app_data() and
// app_cache() (both made first when missing). A text for the user naming
// the first folder that belongs to another user or that others may write,
// and what to do; empty when every one may be used. The program checks
// this before it writes anything there.
std::string own_folders_refusal();

// What the program set aside in its own folders since the last call,
// because another user could have put or kept it there while the folder
// was open to them (platform::open_private_folder): a text for the user
// naming each entry, said once; empty when nothing was.
std::string set_aside_notice();

// ~/Dropbox when it is a folder; else the "personal", then the "business"
// "path" of ~/.dropbox/info.json when that is a folder; else ~/Dropbox.
folder_path dropbox();

// ~/OneDrive when it is a folder, else ~/SkyDrive (existing or not).
folder_path onedrive();

// ~/Google Drive, not tested for existence.
folder_path google_drive();

// Adds the user folder `library` (from user-dirs.dirs) to `folders` when it
// is set, is a folder and is not there yet.
void add_library_folders(platform::user_folder library, std::vector<folder_path>& folders);

}  // namespace te::known_folders

namespace te {

// The folders where the program's data files may lie, in the order they are
// searched: beside the executable (a build folder), the data folder of the
// prefix the program is installed in (<bin>/../share/tessavorin, wherever it
// was installed), then that of the prefix it was configured for
// (<prefix>/share/tessavorin). The first two are missing when the
// executable's folder is unknown.
std::vector<std::string> program_data_folders();

// A program data file named `name`: in the first of program_data_folders()
// that holds it, else in the data folder (existing or not).
file_path find_data_file(std::string_view name);

// The file of the program's ledger of long-lived temporary files
// (platform::temp_ledger): "temporary-files" in known_folders::app_data()
// (made with its parents when missing). The empty text without a home
// folder: a ledger over it lists nothing (add is false). main keeps the
// run's ledger in its context (app_context::temp_files).
std::string program_temp_ledger_path();

}  // namespace te
