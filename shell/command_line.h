// shell/command_line.h: what the program's command line asks for, decided
// before anything starts (no display is needed to answer it): the usage
// text, the version, the built-in self-test, or a run on the start
// argument (shell/start_argument.h). An argument that starts with "-" and
// is none of the program's options nor the toolkit's ("-platform
// offscreen", "-style fusion", "-reverse") is refused, unless the start
// argument names an existing file or folder (a file may be called "-v").
// Also whether a display is named to open the window on, and whether it
// answers. Pure functions, except the look at the file system and the
// displays asked.
#pragma once

#include "platform/display_probe.h"

#include <functional>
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
// first argument that starts with "-" and is not the toolkit's refuses the
// line, unless the start argument names an existing path; anything else
// runs.
command_line_choice read_command_line(std::span<const char* const> args);

// Reads an environment variable: its value, or null when it is not set.
using environment_lookup = std::function<const char*(const char* name)>;

// What the program says, on one line, when no display is named.
inline constexpr char no_display_text[] = "tessavorin: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n";

// True when the window has somewhere to go: QT_QPA_PLATFORM, WAYLAND_DISPLAY
// or DISPLAY set to something, or "-platform NAME" among `args`. Without
// one the toolkit would abort the program.
bool display_named(std::span<const char* const> args, const environment_lookup& variable);

// How a display is asked whether it answers: platform::ask_x_display and
// platform::ask_wayland_display, or a test's stand-ins.
struct display_askers {
    std::function<platform::display_answer(const std::string& name)> x;
    std::function<platform::display_answer(const std::string& name, const std::string& runtime_folder)> wayland;
};

// The askers of the real displays.
display_askers system_display_askers();

// Empty when the window can open where a display is named: a platform
// chosen (QT_QPA_PLATFORM or "-platform NAME": the toolkit is left to
// it), a Wayland display (WAYLAND_DISPLAY in XDG_RUNTIME_DIR) that
// answers, or an X display (DISPLAY, or "-display NAME" among `args`)
// that answers or could not be asked. Otherwise what the program says,
// on one line, before it ends: the toolkit would abort it.
std::string unanswered_display_text(std::span<const char* const> args, const environment_lookup& variable,
                                    const display_askers& ask);

}  // namespace te
