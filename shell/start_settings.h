// shell/start_settings.h: what start-up takes from the settings file before
// the main window opens. On the first run (no settings file yet) every
// setting keeps its default, the search to open is the user's Pictures
// folder and the default index folders become the first recent folders.
// On later runs every setting is loaded and the search to open is the one
// saved as "Address" at the last exit. Either way "Instantiations" goes up
// by one (saved with the other settings at exit).
// User-interface thread, before the worker threads start.
#pragma once

#include "foundation/folder_path.h"

#include <string>
#include <vector>

namespace platform {
class registry;
class removable_volumes_i;
class secret_store;
}  // namespace platform

namespace te {

class settings;

struct start_settings {
    bool first_run = false;
    bool welcome = false;                      // the "First" setting is still set: the about page greets the start
    std::string address;                       // the search to open; may be empty
    std::vector<folder_path> recent_folders;   // first run only, in display order
    std::string keyring_notice;                // told at the start when no keyring takes a credential of the file
};

// Loads `values` from `store` (secrets from `secrets`, after the
// credentials an older version left in the file have moved there:
// move_file_secrets) unless `store` was just created, and says what to
// open, and what to tell when no keyring takes those credentials
// (keyring_missing_notice; they stay in the file until the close). `volumes` are the removable drives the default index locations may
// name.
start_settings load_start_settings(platform::registry& store, settings& values, platform::secret_store& secrets,
                                   const platform::removable_volumes_i& volumes);

}  // namespace te
