// shell/command_line.h: what the program's command line asks for, decided
// before anything starts (no display is needed to answer it): the usage
// text, the version, the built-in self-test, or a run on the start
// argument (shell/start_argument.h). An argument that starts with "--" and
// is none of the program's options is refused, unless the start argument
// names an existing file or folder (a file may be called "--x"). Options of
// one dash are the toolkit's ("-platform offscreen") and pass. Pure
// functions, except the look at the file system.
#pragma once

#include <span>
#include <string>

namespace te {

// Everything the program answers on its own.
inline constexpr char usage_text[] =
    "Usage: tessavorin [FOLDER | FILE]\n"
    "       tessavorin --self-test [--filter NAME]\n"
    "Browse, organise, view and lightly edit photos, videos and music.\n"
    "\n"
    "  FOLDER | FILE   open this folder, or the folder of this file with it shown\n"
    "  --self-test     run the built-in self-test without a window and exit\n"
    "  --filter NAME   with --self-test: only the tests whose names hold NAME\n"
    "  --help, -h      show this text and exit\n"
    "  --version       show the version and exit\n";

enum class command_line_request { run, help, version, self_test, unknown_option };

struct command_line_choice {
    command_line_request request = command_line_request::run;
    std::string unknown;  // the refused argument (unknown_option only)
};

// What `args` (the arguments after the program's name) ask for: "--help"
// or "-h" first gives help, "--version" first the version, "--self-test"
// anywhere the self-test (which reads its own options); otherwise the
// first argument of the form "--..." refuses the line, unless the start
// argument names an existing path; anything else runs.
command_line_choice read_command_line(std::span<const char* const> args);

}  // namespace te
