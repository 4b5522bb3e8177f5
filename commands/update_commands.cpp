// commands/update_commands.cpp: the update dialog and "Test new version".
#include "commands/update_commands.h"

#include "commands/command.h"
#include "commands/main_window.h"
#include "foundation/date.h"
#include "foundation/known_folders.h"
#include "foundation/program_version.h"
#include "shell/product_site.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "shell/update_service.h"
#include "shell/view_state.h"
#include "ui/close.h"
#include "ui/composite_inputs.h"
#include "ui/control_factories.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/title.h"
#include "web/version_answer.h"

#include <QPointer>

#include <atomic>
#include <string>

namespace te {
namespace {

// The choices must differ from 0, the value `chosen` keeps when the dialog closes without one of
// its three buttons.
constexpr int chose_install = 100;
constexpr int chose_more_info = 101;
constexpr int chose_not_now = 102;

// The version offered: "AvailableVersion" (also for testers, and as
// "Test new version" sets it).
std::string offered_version(const settings& values)
{
    return values.texts_snapshot().available_version;
}

// The version "Install" stages: a tester's newer test version, else the
// offered one.
std::string version_to_install(const settings& values)
{
    const settings::texts texts = values.texts_snapshot();
    // With 122.17 available, a tester whose test version is 122.18 gets 122.18; with a test
    // version of 122.16, or for anyone who is not a tester, it is 122.17.
    if (values.is_tester && is_newer_version(texts.available_test_version, texts.available_version))
        return texts.available_test_version;
    return texts.available_version;
}

// What the download job hands back; written before `done`.
struct staging {
    // Atomic because the worker sets it while the user-interface thread reads it. A reader that
    // sees true also sees the final `staged` and `why`; before that, those two plain fields must
    // not be read.
    std::atomic<bool> done{false};
    bool staged = false;
    std::string why;  // the reason when not staged
};

// Shows the offer, then acts on the answer once that dialog is gone. Installing opens a second
// dialog that waits for a worker, and the two sides share only the `staging` record.
class upgrade_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        settings& values = state.options();
        const std::string version = offered_version(values);
        const product_site site = read_product_site(service_identifiers_path());
        int chosen = 0;
        {
            ui::messge_popup popup(state.context(), main_window());
            ui::control_host& host = popup.host();
            // Builds the click handler of one button: it records the choice, then closes the
            // dialog so that run_modal returns. The handlers hold references to `chosen` and
            // `host`, both of which are alive for as long as the dialog runs.
            const auto choose = [&chosen, &host](int choice) {
                return [&chosen, &host, choice] {
                    chosen = choice;
                    host.close_dialog();
                };
            };
            popup.show_controls(
                {ui::make_title(host, 79, "New version available"),
                 ui::make_label(host, "Version " + version + " of Tessavorin is available. You are currently using version " +
                                          program_version + "."),
                 std::make_shared<ui::Button>(host, 24, "Install",
                                              "Download and install now. Restart Tessavorin to finish the update.",
                                              choose(chose_install)),
                 std::make_shared<ui::Button>(host, 72, "Not now", "Remind me again in a week", choose(chose_not_now)),
                 std::make_shared<ui::Button>(host, 86, "More Info", "Learn more about this update at " + site.name,
                                              choose(chose_more_info))},
                360);
            (void)popup.run_modal();
        }
        const auto today = static_cast<std::int64_t>(date_t::now().day_number());
        // Handled outside the block above, so the offer's popup is already destroyed when install
        // opens its own. Closing the offer without a choice falls to the default and changes
        // nothing, so the offer stays due.
        switch (chosen) {
        case chose_install: install(state, version_to_install(values)); break;
        case chose_more_info: open_site_page(site, "/blog", desktop_browser()); break;
        case chose_not_now:
            // Moving the date makes update_offered answer false for now; the layout is requested
            // afterwards so that it works with the new date.
            postpone_update(values, today);
            state.request_layout();
            break;
        default: break;
        }
    }

private:
    // Downloads, verifies and stages `version` on a worker while a
    // cancellable dialog waits; says how it went.
    static void install(view_state& state, const std::string& version)
    {
        // Shared between this function and the worker: after a cancel this function returns while
        // the download still runs, and the worker needs a valid place for its outcome.
        auto job = std::make_shared<staging>();
        bool finished = false;
        {
            ui::messge_popup popup(state.context(), main_window());
            ui::control_host& host = popup.host();
            popup.show_controls({ui::make_title(host, 24, "New version available"),
                                 ui::make_label(host, "Please wait while the update is downloaded..."),
                                 std::make_shared<ui::Close>(host, "&Cancel")},
                                400);
            // Becomes null when the dialog is destroyed, so a download that ends after a cancel
            // finds nothing to close. It is tested on the user-interface thread, where the dialog
            // is also destroyed, so the dialog cannot vanish between test and call.
            QPointer<ui::control_host> waiting(&host);
            // A tester's test version comes from the test release's files.
            const settings::texts offered = state.options().texts_snapshot();
            // True only when the version to stage is the test version and differs from the offered
            // one; when both are the same, the ordinary release is used.
            const bool tester = state.options().is_tester && version == offered.available_test_version
                && version != offered.available_version;
            state.queue_async([job, version, tester, waiting, &state] {
                web_update_service service(
                    read_update_config(service_identifiers_path(), known_folders::app_data().str()));
                const platform::result<std::string> staged = service.stage(version, tester);
                job->staged = staged.ok();
                if (!staged)
                    job->why = staged.text();
                // Set after the outcome is filled in and before the close is queued, so when the
                // worker closes the dialog, `finished` is read as true.
                job->done = true;
                // Only the user-interface thread touches the dialog.
                state.queue_ui([waiting] {
                    if (waiting)
                        waiting->close_dialog();
                });
            });
            (void)popup.run_modal();
            // Tells a finished download from a cancelled wait, since run_modal returns for both.
            // If the job ends just as the user cancels, this still reads true and the outcome is
            // reported.
            finished = job->done;
        }
        if (!finished)
            return;  // cancelled: the download finishes in the background
        ui::message_box(state.context(), main_window(), "Tessavorin",
                        job->staged ? "Version " + version + " is ready. Restart Tessavorin to finish the update."
                                    : "Install failed\nVersion " + version + " was not installed: " + job->why +
                                          ". The running version is unchanged.");
    }
};

// Only changes the settings and asks for a new layout; nothing is downloaded until the user picks
// "Install" in the offer.
class test_new_version_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        pretend_new_version(state.options());
        state.request_layout();
    }
};

}  // namespace

bool update_offered(const settings& values, std::int64_t today)
{
    // The day limit is inclusive: with `update_min` at 107 the answer is false on day 106 and can
    // be true from day 107 on.
    return !values.install_updates && is_newer_version(offered_version(values), program_version) &&
           today >= values.update_min;
}

void postpone_update(settings& values, std::int64_t today)
{
    // Counted from the day of the click and not from the old limit: "Not now" on day 100 stores
    // 107, whatever was stored before.
    values.update_min = static_cast<std::int32_t>(today + 7);
}

void pretend_new_version(settings& values)
{
    const auto own = read_version(program_version);
    // A program version of 121.17 gives 122.17, which is newer whatever the minor number. If the
    // program's own version cannot be read, 1.0 is used.
    const std::string pretended = own ? std::to_string(own->first + 1) + "." + std::to_string(own->second) : "1.0";
    values.change_texts([&](settings::texts& texts) { texts.available_version = pretended; });
    // Zero lies before any present day, so an earlier "Not now" no longer holds the offer back.
    // `install_updates` is left alone; while it is on, update_offered still answers false.
    values.update_min = 0;
}

std::shared_ptr<command_i> make_upgrade_command()
{
    return std::make_shared<upgrade_command>();
}

std::shared_ptr<command_i> make_test_new_version_command()
{
    return std::make_shared<test_new_version_command>();
}

}  // namespace te
