// shell/start_settings.cpp: first run or loaded settings.
#include "shell/start_settings.h"

#include "foundation/date.h"
#include "foundation/error_log.h"
#include "platform/registry.h"
#include "platform/user_folders.h"
#include "shell/item_loader_work.h"
#include "shell/settings_values.h"

#include <algorithm>
#include <cstdint>

namespace te {

namespace {

std::vector<folder_path> index_folder_list(const settings& values, const platform::removable_volumes_i& volumes)
{
    const index_folders folders = index_folders_of(values, volumes);
    std::vector<folder_path> out(folders.included.begin(), folders.included.end());
    // compare() gives a total count below 0 when a comes first; this sorted order is the one the
    // recent folders of a first run are listed in.
    std::sort(out.begin(), out.end(), [](folder_path a, folder_path b) { return compare(a, b) < 0; });
    return out;
}

}  // namespace

start_settings load_start_settings(platform::registry& store, settings& values, platform::secret_store& secrets,
                                   const platform::removable_volumes_i& volumes)
{
    start_settings out;
    if (store.created()) {
        out.first_run = true;
        out.address = platform::user_folder_path(platform::user_folder::pictures);
        out.recent_folders = index_folder_list(values, volumes);
    } else {
        // The move has to come before load(), which takes the credentials from `secrets` and not
        // from the file. When it fails, the cause is logged, the notice stays empty and the start
        // goes on with the load.
        if (const platform::result<file_secrets_moved> moved = move_file_secrets(store, secrets); !moved)
            log_line(moved.text());
        else
            out.keyring_notice = keyring_missing_notice(*moved);
        values.load(store, secrets, static_cast<std::int32_t>(date_t::now().day_number()));
        // A file without "Address" leaves the address empty, which the caller must accept.
        if (auto address = store.read_string(nullptr, "Address"))
            out.address = std::move(*address);
    }
    // "First" stays set until the version check has sent it: until then
    // every start opens on the welcome page, the first one included.
    out.welcome = values.first.load();
    // Raised only after load(), which would otherwise put the stored number over it: a stored 7
    // becomes 8, and a first run goes from 0 to 1.
    ++values.instantiations;
    return out;
}

}  // namespace te
