// platform/user_folders.h: the folders of the user's desktop session, from
// the XDG base-directory and user-directory conventions: the home folder,
// the data, configuration and cache homes, the user folders (Pictures, Videos, ...)
// of "user-dirs.dirs", and the folder of the running program. Paths are
// UTF-8 texts without a trailing '/'. Read afresh on every call (tests change
// the environment); any thread.
#pragma once

#include <string>

#include "platform/write_fs.h"

namespace platform {

// $HOME when set and absolute, else the password database's home of the
// current user; empty when neither is known.
std::string home_folder();

// The login name of the current user from the password database, else
// $USER; empty when neither is known.
std::string login_name();

// The user's full name: the password database's comment field (GECOS) up
// to its first comma, when that is not blank; else login_name().
std::string full_user_name();

// $XDG_DATA_HOME when absolute, else home_folder() + "/.local/share".
std::string data_home();

// $XDG_CONFIG_HOME when absolute, else home_folder() + "/.config".
std::string config_home();

// $XDG_CACHE_HOME when absolute, else home_folder() + "/.cache".
std::string cache_home();

enum class user_folder { desktop, documents, downloads, music, pictures, videos };

// The folder named for `which` in config_home() + "/user-dirs.dirs"
// ("$HOME/..." or an absolute path). When the file or the line is missing,
// the usual folder in the home ("Pictures"...) when it exists. Empty when
// none is found, when the line is malformed, and when it names the home
// folder itself (the convention for "no such folder").
std::string user_folder_path(user_folder which);

// Creates the folder `path` with mode 0700 (only its owner may enter) when
// it is missing, missing folders above it too, and makes an existing one
// of this user's 0700, after judging every folder and link on the way
// (open_private_folder in platform/private_folder.h, which also sets aside
// what another user could have put in it while it was open). Succeeds when
// it is a folder at the end (ENOTDIR when something else has its name)
// that only this user may change: one that belongs to another user, a way
// to it through a folder or link another user may change, fails with
// EPERM and is left as it is (private_folder_refusal in
// platform/file_trust.h says why).
io_result ensure_private_folder(const std::string& path);

// Creates the folder `path` and its missing parents, each new one with mode
// 0700 whatever the umask (the XDG convention for base folders); folders
// that exist are left as they are. Succeeds when `path` is a folder at the
// end (a link to one included); ENOTDIR when something else has its name.
io_result make_missing_folders(const std::string& path);

// Creates the folder `path` and its missing parents and makes `path` mode
// 0700 (a mode that cannot be changed is no failure when it is private
// already). Fails with ENOTDIR when `path` is not a folder afterwards, a
// symbolic link to one included, or with the errno of the system.
io_result make_private_folders(const std::string& path);

// The folder holding the running executable (/proc/self/exe); empty when
// it cannot be read.
std::string executable_folder();

}  // namespace platform
