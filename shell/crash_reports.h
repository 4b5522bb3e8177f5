// shell/crash_reports.h: the reports of earlier crashes, at the next start.
//
// The crash handler (crash_handler.h) leaves one record file per crash in
// the record folder. At start the records are read (find_crash_records);
// the user is shown the report each would send and asked. A report leaves
// the machine only through send_crash_report, and only what the report text
// shows: the program and system versions, the signal, a backtrace, the
// counters and the error log. It never holds the user's name or a memory
// dump: the user name becomes "<user>", the home folder "~" (where a path
// is the home folder or begins with it), the computer's name, host names,
// IP, hardware and e-mail addresses are hidden always, as is text that
// looks like a password, token or key (in a form, JSON, escaped JSON or a
// quoted dict, also with its value on the next line, a header, XML, a
// command line's option, an SMTP login, a private key's body, a token known
// by its look), and file paths are replaced by "<path>" unless the user
// agreed to include them. Sending writes that
// report text under the record's name into a private temporary folder (mode
// 0700, exclusive create), packs it into a zip file there, posts it with
// the form fields, and then removes the temporary folder and the record; a
// refusal (discard_crash_records) removes the records and sends nothing.
// Blocking calls; send from a worker thread.
#pragma once

#include "foundation/crash_record.h"
#include "foundation/file_path.h"
#include "platform/result.h"
#include "shell/report_cleaning.h"
#include "web/web_connection.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace te {

// The name the record folder has in the data folder.
inline constexpr char crash_record_folder_name[] = "crash_records";

struct pending_crash {
    file_path record_file;
    crash_record record;
};

// The privacy of this user (login name and home folder), paths left out.
report_privacy current_user_privacy();

// The records in `folder` ("*.dmp" regular files of at most 1 MiB that read
// as records), oldest first; other files are left alone. Changes nothing.
std::vector<pending_crash> find_crash_records(const folder_path& folder);

// The report text: "Started: ", "Exception: ", the memory lines (when the
// record has them), "Static Memory: ", "IsClosing: ", "Jobs: ",
// "Indexing: ", "ScanningItems: ", "Items indexed: ", "Cache size: ",
// "Items saved: ", "Signal: ", the files being read (only with
// include_paths), "Backtrace:" and its frames, an empty line, "Log Text: ",
// two line ends and the log; all of it cleaned as the privacy says.
std::string crash_report_text(const crash_record& record, const report_privacy& privacy);

// The form fields of the report: message (the report text), contactname
// (always empty), version (the system's release "%d.%d"), tessavorin (the
// program version), build (the build date), lastfile (the files joined by
// "; ", empty without include_paths), subject and submit.
std::map<std::string, std::string> crash_report_fields(const crash_record& record, const report_privacy& privacy);

// Sends `crash` to the crash report path of `host` over https and then
// removes its record and the temporary files, also when the post fails (a
// report is offered once). The answer's body or the failure.
platform::result<std::string> send_crash_report(const pending_crash& crash, const report_privacy& privacy,
                                                const std::string& host, const fetch_options& options = {});

// The user's answer to the offer of one report.
struct crash_choice {
    bool send = false;
    bool include_paths = false;
};

// Shows the offer of `crash`: the text that would be sent is
// `text_of(include_paths)`; `can_send` is false when no report address is
// set (only a refusal is possible then).
using crash_question =
    std::function<crash_choice(const pending_crash& crash, const std::function<std::string(bool)>& text_of, bool can_send)>;

// A report the user agreed to send, with what it may show.
struct report_to_send {
    pending_crash crash;
    report_privacy privacy;
};

// Settles every record of `crashes`: with `send_always` (the user's
// standing consent) and an address, a report is sent as it is, paths left
// out; otherwise `ask` is asked. What is refused is discarded at once; the
// reports to send are returned (send them with send_crash_report).
std::vector<report_to_send> decide_crash_reports(const std::vector<pending_crash>& crashes, bool send_always,
                                                 bool can_send, const crash_question& ask, const report_privacy& base);

// Removes the record files of `crashes`; nothing is sent.
void discard_crash_records(const std::vector<pending_crash>& crashes);

}  // namespace te
