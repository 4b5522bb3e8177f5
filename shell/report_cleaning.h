// shell/report_cleaning.h: what a crash report keeps of the texts it
// shows (the record's lines and the error log): the user name becomes
// "<user>", the home folder "~" (where a path is the home folder or begins
// with it), the computer's name, host names, IP, hardware and e-mail
// addresses are hidden always, as is text that looks like a password,
// token or key; without include_paths every path, URL and file name is
// replaced too. Pure functions; any thread.
#pragma once

#include <string>

namespace te {

// What a report may show of the user.
struct report_privacy {
    std::string user_name;      // replaced by "<user>"
    std::string home;           // replaced by "~"
    bool include_paths = false;  // else every path is "<path>"
    std::string host_name;      // this computer's name: replaced by "<host>"
};

// `text` with the user name, the home folder, secrets and (without
// include_paths) paths replaced.
std::string clean_report_text(const std::string& text, const report_privacy& privacy);

}  // namespace te
