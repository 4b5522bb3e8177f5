// platform/shell_services.h: handing files, folders and web addresses to the
// desktop (the user's default programs and file manager).
// Only what is safe to open is handed over: web addresses with http or https,
// folders, and files that are neither programs nor scripts nor launchers.
// Call on the user-interface thread, with the QApplication made.
#pragma once

#include <string>

namespace platform {

// Opens `target` with the desktop's default program: an "http://" or
// "https://" address, or an absolute path of an existing folder or file.
// Refused (false, nothing started): other schemes, relative or missing
// paths, files with an execute bit, files that begin with "#!", launchers
// and program files by extension (".desktop", ".exe", ".sh", ...), and
// anything that is neither a regular file nor a folder. Otherwise true when
// the desktop accepted the request.
[[nodiscard]] bool shell_open(const std::string& target);

// Shows the existing file or folder `path` selected in the desktop's file
// manager (D-Bus org.freedesktop.FileManager1.ShowItems); where no file
// manager answers, opens its folder instead. False when the path is missing
// or neither way worked.
[[nodiscard]] bool show_in_explorer(const std::string& path);

}  // namespace platform
