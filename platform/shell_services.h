// platform/shell_services.h: handing files, folders and web addresses to the
// desktop (the user's default programs and file manager).
// Only what is safe to open is handed over: web addresses with http or https,
// folders, and files that are neither programs nor scripts nor launchers.
// Call on the user-interface thread, with the QApplication made.
#pragma once

#include <string>
#include <vector>

#include "platform/write_fs.h"

namespace platform {

// Opens `target` with the desktop's default program: an "http://" or
// "https://" address, or an absolute path of an existing folder or file.
// Refused (EACCES, nothing started): other schemes, relative or missing
// paths, files with an execute bit, files that begin with "#!", launchers
// and program files by extension (".desktop", ".exe", ".sh", ...), and
// anything that is neither a regular file nor a folder. Otherwise EIO when
// the desktop did not accept the request.
io_result shell_open(const std::string& target);

// Opens `address` in the desktop's web browser when it is an "http://" or
// "https://" address that parses strictly and names a host; anything else
// (another scheme, a path, a malformed address) is refused with EACCES and
// nothing starts. Otherwise as shell_open.
io_result open_web_address(const std::string& address);

// Shows the existing file or folder `path` selected in the desktop's file
// manager (D-Bus org.freedesktop.FileManager1.ShowItems); where no file
// manager answers, opens its folder instead. Fails with ENOENT when the path
// is missing or not absolute, as shell_open when neither way worked.
io_result show_in_explorer(const std::string& path);

// Asks the desktop's file manager to show the properties of the existing
// files and folders `paths`, in one window where it can (D-Bus
// org.freedesktop.FileManager1.ShowItemProperties). Fails with ENOENT when
// a path is missing or not absolute (nothing is asked), EIO when no file
// manager answered; then nothing is shown.
io_result show_item_properties(const std::vector<std::string>& paths);

}  // namespace platform
