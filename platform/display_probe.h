// platform/display_probe.h: whether a display answers, asked before the
// toolkit starts: Qt ends the program with an abort when the display it
// was told to use does not answer, after the program may have made its
// folders. An X display is asked through libxcb, opened by soname when
// first asked (Qt's X connection goes through the same library); a Wayland
// display is its socket. Any thread; each call connects anew and keeps
// nothing open.
#pragma once

#include <string>

namespace platform {

// What asking a display gave.
enum class display_answer {
    answers,    // a connection was made and accepted
    silent,     // no server there, or it refused the connection
    not_asked,  // it could not be asked (libxcb does not load)
};

// Whether an X server accepts a connection at `name` (DISPLAY's form,
// ":0", "host:1.0"), with the authorisation xcb finds (XAUTHORITY).
display_answer ask_x_display(const std::string& name);

// Whether a Wayland compositor listens at `name` (WAYLAND_DISPLAY's form:
// a socket name in `runtime_folder`, or an absolute path). Silent also
// when the name is relative and `runtime_folder` is empty.
display_answer ask_wayland_display(const std::string& name, const std::string& runtime_folder);

}  // namespace platform
