// commands/email_command.h: "Email" (F10): sends the selected files as the
// attachments of one e-mail, through the desktop's mail program or over
// SMTP with the mail account of the settings. A two-step dialog (the way
// of sending, then the details and size options) bound to the "Email"
// settings; the attachments are prepared and sent on an async worker
// (web/email_sender.h). What was typed stays in the settings also when a
// step is cancelled. User-interface thread, the run on a worker.
#pragma once

#include "foundation/file_path.h"
#include "web/email_sender.h"

#include <memory>
#include <string>
#include <vector>

namespace te {

class command_i;
class item_results;
class settings;
struct service_identifiers;

// One run of the command, as copies.
struct email_job {
    std::vector<file_path> files;  // the selected files with their sidecars
    bool desktop = true;
    bool zip = false;
    bool convert = true;
    int limit = 0;  // largest photo width and height; 0: none
    email_settings account;
};

// The send settings of `options` ("Email" group; the password from the
// keyring-backed texts) with the SMTP server of `services`.
email_settings email_settings_of(const settings& options, const service_identifiers& services);

// The worker: prepares the attachments, then sends, completing `results`.
void send_email(const email_job& job, item_results& results);

std::shared_ptr<command_i> make_email_command();

}  // namespace te
