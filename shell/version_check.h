// shell/version_check.h: the body of the "CheckForUpdates" thread. Once a
// day, when the user allows it, it asks the update service for the newest
// versions, sending whether this is the first run, the features used and
// the number of starts; every other start (and every start while the
// check is off) only asks where the user roughly is, sending nothing. An
// answer is handed to the user-interface queue, which stores the offered
// versions and the user's place (city, country, position: the place search
// and the map start there) and passes the answer on. The service sits
// behind `update_service_i`. Nothing downloaded is run here.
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
    std::string latlon_text;  // "latitude,longitude" as sent; see parse_latlon
};

class update_service_i {
public:
    virtual ~update_service_i() = default;
    // The newest versions for `report`; nullopt when the service could not
    // be asked or gave no usable answer. Blocking; never on the UI thread.
    [[nodiscard]] virtual std::optional<version_answer> check(const version_report& report) = 0;
    // The user's rough place and the test version, reporting nothing
    // (later starts of a day): nullopt by default.
    [[nodiscard]] virtual std::optional<version_answer> locate() { return std::nullopt; }
    // Downloads, verifies and stages `version` (the test release when
    // `test_release`) for the next start: the staged folder, else why not
    // (a text people can read). Nothing by default.
    virtual platform::result<std::string> stage(const std::string& version, bool test_release)
    {
        (void)version;
        (void)test_release;
        return platform::result<std::string>::failure(ENOSYS, "updates are not downloaded here");
    }
};

// No update service: never answers.
class null_update_service final : public update_service_i {
public:
    [[nodiscard]] std::optional<version_answer> check(const version_report&) override { return std::nullopt; }
};

// Runs the check for the run `context` at the lowest priority. The first
// start of a day with "CheckForUpdates" on sends the report (check); with
// an answer, "First" and "Features" are cleared (they have been sent).
// Every other start, "CheckForUpdates" off or not, only locates, sending
// nothing, and keeps the stored current version. An answer goes to
// `ui_queue` as a task that stores the offered versions and the place in
// `values` and calls `checked` (may be empty). Then, when "InstallUpdates"
// is on, the start is a day's first or the user a tester, and the version
// that counts ("AvailableTestVersion" for testers) is newer than this
// program, it is staged (update_service_i::stage) on this thread. A
// std::exception is logged with check_for_updates_place and the thread
// ends.
void check_for_updates(app_context& context, settings& values, update_service_i& service,
                       platform::task_queue& ui_queue, std::function<void(const version_answer&)> checked);

// Stores `answer`'s place in `values`: city and country as given (empty
// when missing), the position from its "latlon" text when that holds
// exactly two numbers, else the position stays. The offered versions too:
// the test version always, the current one when `current_too`.
void apply_version_answer(settings& values, const version_answer& answer, bool current_too);

}  // namespace te
