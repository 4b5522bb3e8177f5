// shell/report_cleaning.h: what a crash report keeps of the texts it
// shows (the record's lines and the error log). The user name becomes
// "<user>", the home folder "~" (where a path is the home folder or begins
// with it), the computer's name, host names, IP, hardware and e-mail
// addresses are hidden always, and so is whatever has the shape of a
// secret, whatever it is called: the value after a credential-like key or
// option in any quoting (a form, JSON, escaped JSON at any depth, a quoted
// dict, a header, XML, a command line's option, glued or not, also with
// its value on the next line), an SMTP login, every private key block to
// its end, a long opaque token of mixed letters and digits whatever its
// prefix, a bare base64 blob. Without include_paths every file path, URL
// and file name becomes "<path>", "<url>" or "<file>"; with it, another
// user's home folder still becomes "/home/<user>" ("~<user>"). Each line is
// read a bounded number of times: the cost grows with the text's length,
// not faster. Pure functions; any thread.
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
