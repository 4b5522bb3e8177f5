// commands/update_commands.h: the update offer and its test.
//  - upgrade_command (toolbar button 2051): "New version available" with
//    "Install" (the update is downloaded, verified and staged on a worker
//    while the dialog waits; a restart finishes it), "Not now" (the offer
//    comes back in 7 days) and "More Info" (the site's "/blog").
//  - test_new_version_command (40588): pretends version 122.17 is out and
//    the offer is due, so the dialog can be tried.
// User-interface thread only; the download runs on an async worker.
#pragma once

#include <cstdint>
#include <memory>

namespace te {

class command_i;
class settings;

// True when the update button shows: "InstallUpdates" off, the available
// version (the test version for testers) newer than this program, and
// `today` (days since 1601-01-01) at least "UpdateMin".
bool update_offered(const settings& values, std::int64_t today);

// "Not now": the offer comes back 7 days after `today`.
void postpone_update(settings& values, std::int64_t today);

// "Test new version": the available version becomes this program's major
// number plus one with the same minor ("122.17"), due at once.
void pretend_new_version(settings& values);

std::shared_ptr<command_i> make_upgrade_command();
std::shared_ptr<command_i> make_test_new_version_command();

}  // namespace te
