/*
 * Runs the e-mail dialog and hands its outcome to a worker. The two steps pass their values
 * through the settings: choose_way stores the way of sending, fill_details reads it to decide
 * which fields to show and stores the rest, and invoke then builds an email_job from what is
 * stored. The job is a self-contained copy, so send_email needs neither the settings nor the
 * selection. It prepares the attachments first and then sends them with the account that
 * email_settings_of put together.
 */
#include "commands/email_command.h"

#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/item_results.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "foundation/text.h"
#include "render/icon_numbers.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/dialog_buttons.h"
#include "ui/display_controls.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/text_entries.h"
#include "ui/title.h"

#include <charconv>

namespace te {
namespace {

constexpr char email_title[] = "Email";
constexpr int email_dialog_width = 400;
// The constant is widened to 64 bits before the shift; shifting a plain int by 32 would be
// undefined. The result is bit 39.
constexpr std::uint64_t email_feature_bit = std::uint64_t{0x80} << 32;

class email_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files(state); }
};

// Step one: the way of sending. True on OK; the radio buttons' values are
// kept in the settings either way.
bool choose_way(::ui::messge_popup& popup, const item_set& selected, settings& options)
{
    // The radio buttons work on these locals, which must outlive run_modal. The settings change
    // only once the dialog has closed.
    bool desktop = options.email_desktop;
    bool google = options.email_google;
    ::ui::control_host& host = popup.host();
    popup.show_controls(
        {::ui::make_title(host, icon::email, email_title),
         ::ui::make_images(host, selected, selection_text(selected, "%s will be sent using your desktop email client.")),
         ::ui::make_label(host, "send using:"),
         ::ui::make_check(host, "Your desktop email client", desktop, /*radio=*/true, /*side_by_side=*/false),
         ::ui::make_check(host, "GMail (Google Mail)", google, /*radio=*/true, /*side_by_side=*/false),
         std::make_shared<::ui::OkCancel>(host, "&Next")},
        email_dialog_width);
    const int result = popup.run_modal();
    options.email_desktop = desktop;
    options.email_google = google;
    return result == 1;
}

// Step two: the details and the size options, the message checked with
// `spelling`. True on OK; what was typed is kept in the settings either
// way.
bool fill_details(::ui::messge_popup& popup, const item_set& selected, settings& options, spell_checker& spelling)
{
    // A private copy of the texts for the edit fields to work on, so half-typed values do not
    // reach the settings while the dialog is open.
    settings::texts texts = options.texts_snapshot();
    const bool desktop = options.email_desktop;
    const bool google = options.email_google;
    bool zip = options.email_zip;
    bool convert = options.email_convert;
    bool limit = options.email_limit;
    int max = options.email_max;
    ::ui::control_host& host = popup.host();
    std::vector<std::shared_ptr<::ui::control_base>> controls{
        ::ui::make_title(host, icon::email, email_title),
        ::ui::make_images(host, selected, selection_text(selected, "%s will be sent using email."))};
    // The desktop mail program needs no login, recipient or message from here, so these fields
    // appear only for the other ways. The size options below apply to both.
    if (!desktop) {
        // References into the local copy: the login fields edit whichever account the first step
        // chose, and the write-back below picks up the change.
        std::string& name = google ? texts.email_google_name : texts.email_microsoft_name;
        std::string& password = google ? texts.email_google_password : texts.email_microsoft_password;
        controls.push_back(std::make_shared<::ui::Section>(host, "Google login details:"));
        controls.push_back(::ui::make_login_email(host, name));
        controls.push_back(::ui::make_password(host, password));
        controls.push_back(std::make_shared<::ui::Section>(host, "Email message details:"));
        controls.push_back(::ui::make_edit(host, "To Email", texts.email_to));
        controls.push_back(::ui::make_edit(host, "Subject", texts.email_subject));
        controls.push_back(::ui::make_label(host, "Message:"));
        controls.push_back(std::make_shared<::ui::MultiLineEdit>(host, spelling, texts.email_message, 120, true));
    }
    controls.push_back(::ui::make_label(
        host, "Email sizes can be reduced using the following options. Smaller emails are faster to send."));
    controls.push_back(::ui::make_check(host, "Zip files in the email", zip, false, false));
    controls.push_back(::ui::make_check(host, "Convert all photos to JPEG", convert, false, false));
    auto limit_check = ::ui::make_check(
        host, "Limit photos to a maximum dimension in pixels. Only supported for JPEG and PNG files.", limit, false,
        false);
    // The number field belongs to its check box. Its value is stored even when the box is off, so
    // it is there again the next time.
    limit_check->nested = ::ui::make_num_edit(host, max);
    controls.push_back(limit_check);
    controls.push_back(std::make_shared<::ui::OkCancel>(host, "&send"));
    popup.show_controls(std::move(controls), email_dialog_width);
    const int result = popup.run_modal();
    options.email_zip = zip;
    options.email_convert = convert;
    options.email_limit = limit;
    options.email_max = max;
    // Copies back just the fields this dialog can edit instead of the whole snapshot, so other
    // texts that changed while it was open are not overwritten with old values. For the desktop
    // way these fields still hold what the snapshot read.
    options.change_texts([&](settings::texts& t) {
        t.email_google_name = texts.email_google_name;
        t.email_google_password = texts.email_google_password;
        t.email_microsoft_name = texts.email_microsoft_name;
        t.email_microsoft_password = texts.email_microsoft_password;
        t.email_to = texts.email_to;
        t.email_subject = texts.email_subject;
        t.email_message = texts.email_message;
    });
    return result == 1;
}

void email_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    // The selection is checked again with this command's own wording before the first step opens;
    // an empty result ends the command.
    const auto selected = checked_selection(state, popup, email_title, [](const item_set& items) {
        return items.can_process("email", accept_all, false);
    });
    if (!selected)
        return;
    settings& options = state.options();
    // The order matters: the second step reads the way of sending that the first one stored.
    // Cancelling the first skips the second, and cancelling either ends the command before a job
    // is built or the use is recorded.
    if (!choose_way(popup, *selected, options) || !fill_details(popup, *selected, options, state.spelling()))
        return;
    options.record_features(email_feature_bit);

    email_job job;
    job.files = selected->file_paths(/*with_sidecars=*/true);
    job.desktop = options.email_desktop;
    job.zip = options.email_zip;
    job.convert = options.email_convert;
    // Folds the check box and the number into one value: a checked box with 1024 gives 1024, an
    // unchecked one gives 0, whatever number is stored.
    job.limit = options.email_limit ? options.email_max.load() : 0;
    job.account = email_settings_of(options, read_service_identifiers(service_identifiers_path()));
    // The job is captured by value because the run happens on a worker, where the locals of this
    // call must not be referred to.
    run_over_items(state, popup, icon::email, email_title, item_count(*selected),
                   [job](item_results& results) { send_email(job, results); });
}

}  // namespace

email_settings email_settings_of(const settings& options, const service_identifiers& services)
{
    const settings::texts texts = options.texts_snapshot();
    email_settings out;
    out.google = options.email_google;
    out.microsoft = options.email_microsoft;
    out.login = texts.email_google_name;
    out.password = texts.email_google_password;
    out.to = texts.email_to;
    out.subject = texts.email_subject;
    out.message = texts.email_message;
    out.quality = options.quality;
    out.smtp_host = services.smtp_host;
    // "host:port": another port than 465 speaks plain first, then STARTTLS.
    const std::size_t colon = out.smtp_host.rfind(':');
    // Splits only when there is exactly one colon: the first and the last one found are the same.
    // A host with several colons, such as a bare IPv6 address, is left whole.
    if (colon != std::string::npos && out.smtp_host.find(':') == colon) {
        int port = 0;
        const char* digits = out.smtp_host.data() + colon + 1;
        const char* end = out.smtp_host.data() + out.smtp_host.size();
        // The port must take up all the rest of the string. "host:587" gives port 587 and the host
        // "host". "host:" and a number too large for an int leave port at 0, and "host:58x" stops
        // before the end; in such cases the host stays uncut and the default port is kept.
        if (std::from_chars(digits, end, port).ptr == end && port > 0 && port < 65536) {
            out.smtp_port = port;
            out.smtp_host.resize(colon);
            if (port != 465)
                out.security = smtp_security::starttls;
        }
    }
    return out;
}

void send_email(const email_job& job, item_results& results)
{
    auto sender = std::make_shared<email_sender>();
    // Runs before the send, since the same sender object carries the prepared attachments over to
    // it.
    sender->prepare_files(results, job.files, job.zip, job.convert, job.limit, job.account.quality);
    // The job is const, so the cancel token and the cleared flags go into a copy of its account.
    email_settings account = job.account;
    account.stop = results.cancel_token();  // Cancel ends a send waiting on the server
    if (job.desktop) {
        // The settings may still have an account flag set from an earlier choice; clearing both
        // makes the desktop choice win.
        account.google = false;
        account.microsoft = false;
        results.message("Opening the desktop mail program.");
    } else {
        results.message("Sending email using SMTP.");
    }
    sender->send(results, account);
}

std::shared_ptr<command_i> make_email_command()
{
    return std::make_shared<email_command>();
}

}  // namespace te
