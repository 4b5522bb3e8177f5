// shell/version_check.h: the body of the "CheckForUpdates" thread. Once a
// day, when the user allows it, it asks the update service for the newest
// versions, sending whether this is the first run, the features used and
// the number of starts; an answer is handed to the user-interface queue,
// which stores the offered versions and passes the answer on. The service
// sits behind `update_service_i`; until the web services provide one, the
// null service answers nothing. Nothing downloaded is run here.
#pragma once

#include "foundation/app_context.h"
#include "foundation/task_queue.h"
#include "platform/result.h"
#include "shell/settings_values.h"
#include "web/version_answer.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace te {

// The log place text of exceptions that end the version check.
inline constexpr char check_for_updates_place[] = "void __cdecl check_for_updates(class view_state &)";

// Whether a version is newer than another is web/version_answer.h's
// is_newer_version, for the check, the toolbar and the update dialog alike;
// the program's own version is te::program_version.

// What the check tells the service.
struct version_report {
    bool first = false;
    std::uint64_t features = 0;
    std::int32_t instantiations = 0;
    bool is_tester = false;
};

// What the service answers.
struct version_answer {
    std::string version;
    std::string test_version;
    std::string city;
    std::string country;
    double latitude = 0;
    double longitude = 0;
};

class update_service_i {
public:
    virtual ~update_service_i() = default;
    // The newest versions for `report`; nullopt when the service could not
    // be asked or gave no usable answer. Blocking; never on the UI thread.
    virtual std::optional<version_answer> check(const version_report& report) = 0;
    // The user's rough place and the test version, reporting nothing
    // (later starts of a day): nullopt by default.
    virtual std::optional<version_answer> locate() { return std::nullopt; }
    // Downloads, verifies and stages `version` for the next start: the
    // staged folder, else why not (a text people can read). Nothing by
    // default.
    virtual platform::result<std::string> stage(const std::string& version)
    {
        (void)version;
        return platform::result<std::string>::failure(ENOSYS, "updates are not downloaded here");
    }
};

// No update service: never answers.
class null_update_service final : public update_service_i {
public:
    std::optional<version_answer> check(const version_report&) override { return std::nullopt; }
};

// Runs the check for the run `context` at the lowest priority: nothing when
// "CheckForUpdates" is off. The first start of a day sends the report
// (check); with an answer, "First" and "Features" are cleared (they have
// been sent). Later starts only locate, sending nothing, and keep the
// stored current version. An answer goes to `ui_queue` as a task that
// stores the offered versions in `values` and calls `checked` (may be
// empty). Then, when "InstallUpdates" is on and the version that counts
// ("AvailableTestVersion" for testers) is newer than this program, it is
// staged (update_service_i::stage) on this thread. A std::exception is
// logged with check_for_updates_place and the thread ends.
void check_for_updates(app_context& context, settings& values, update_service_i& service,
                       platform::task_queue& ui_queue, std::function<void(const version_answer&)> checked);

}  // namespace te
