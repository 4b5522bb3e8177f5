// platform/user_folders.cpp: environment, user-dirs.dirs and /proc look-ups.
#include "platform/user_folders.h"

#include "platform/file_trust.h"
#include "platform/path_parts.h"
#include "platform/private_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Unset, empty and relative values all come back as an empty text, so callers have a single case
// to test.
std::string absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string without_trailing_slash(std::string path)
{
    // The size test keeps the root folder: "/data//" becomes "/data", "///" becomes "/". It also
    // keeps back() from being called on an empty text.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string_view key_of(user_folder which)
{
    switch (which) {
    case user_folder::desktop: return "XDG_DESKTOP_DIR";
    case user_folder::documents: return "XDG_DOCUMENTS_DIR";
    case user_folder::downloads: return "XDG_DOWNLOAD_DIR";
    case user_folder::music: return "XDG_MUSIC_DIR";
    case user_folder::pictures: return "XDG_PICTURES_DIR";
    case user_folder::videos: return "XDG_VIDEOS_DIR";
    }
    return {};
}

// The path of one `KEY="value"` line, with "$HOME" expanded and the escapes
// \" \\ \$ undone; empty when the value is not "$HOME..." or absolute.
std::string value_of(std::string_view quoted, const std::string& home)
{
    // The size is tested first, so front() is never called on an empty text.
    if (quoted.size() < 2 || quoted.front() != '"')
        return {};
    std::string value;
    std::size_t i = 1;
    for (; i < quoted.size() && quoted[i] != '"'; ++i) {
        // The character after a backslash is taken as it stands, before the loop tests it, so an
        // escaped quote does not end the value: "/a\"b" in quotes gives /a"b.
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        value += quoted[i];
    }
    if (i == quoted.size())
        return {};  // no closing quote
    // "$HOME" must be the whole value or be followed by '/'. With home "/home/u", "$HOME/Music"
    // gives "/home/u" + "/Music", while "$HOMES/Music" reaches the last line and gives an empty
    // text.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        return home.empty() ? std::string() : home + value.substr(5);
    return value.rfind('/', 0) == 0 ? value : std::string();
}

}  // namespace

std::string login_name()
{
    // getpwuid_r puts the strings that `entry` points to into this buffer, so it must live until
    // the name has been copied into the returned string.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. Any failure, a buffer
    // that is too small included, falls through to $USER.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && found->pw_name[0] != '\0')
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

std::string full_user_name()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_gecos) {
        // strcspn stops at the first comma or at the end of the text: "Full Name,Room 4" gives
        // "Full Name", and a field without a comma is taken whole.
        std::string name(found->pw_gecos, std::strcspn(found->pw_gecos, ","));
        if (name.find_first_not_of(" \t") != std::string::npos)
            return name;
    }
    return login_name();
}

std::string home_folder()
{
    std::string home = absolute_env("HOME");
    // The database is asked only when $HOME gave no absolute path, and its answer must be absolute
    // too. Otherwise `home` stays empty, which callers read as "not known".
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
            && found->pw_dir && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    return without_trailing_slash(home);
}

namespace {

// The base folder named by the variable `name` when it is absolute, else
// `below_home` in the home folder; empty when neither is known.
std::string base_folder(const char* name, const char* below_home)
{
    const std::string set = absolute_env(name);
    if (!set.empty())
        return without_trailing_slash(set);
    const std::string home = home_folder();
    // An empty home is passed on as it is. Appending to it would give a path such as "/.config" at
    // the root of the file system.
    return home.empty() ? home : home + below_home;
}

}  // namespace

std::string data_home()
{
    return base_folder("XDG_DATA_HOME", "/.local/share");
}

std::string config_home()
{
    return base_folder("XDG_CONFIG_HOME", "/.config");
}

std::string cache_home()
{
    return base_folder("XDG_CACHE_HOME", "/.cache");
}

namespace {

// The folder that xdg-user-dirs makes for `which` by default.
std::string_view default_name_of(user_folder which)
{
    switch (which) {
    case user_folder::desktop: return "Desktop";
    case user_folder::documents: return "Documents";
    case user_folder::downloads: return "Downloads";
    case user_folder::music: return "Music";
    case user_folder::pictures: return "Pictures";
    case user_folder::videos: return "Videos";
    }
    return {};
}

// HOME/<default name> when that folder exists, else empty.
std::string existing_default_folder(user_folder which, const std::string& home)
{
    if (home.empty())
        return {};
    const std::string path = home + "/" + std::string(default_name_of(which));
    struct stat st;
    // stat follows links, so a link to a folder counts as the folder, while a file of that name or
    // a dangling link gives an empty text.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? path : std::string();
}

}  // namespace

std::string user_folder_path(user_folder which)
{
    const std::string config = config_home();
    const std::string home = home_folder();
    // config_home() is empty only when the home is unknown as well, so this gives an empty text.
    if (config.empty())
        return existing_default_folder(which, home);
    // A file that cannot be opened makes the first getline fail, which leads to the default folder
    // below the loop.
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string_view key = key_of(which);
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text(line);
        // The size test comes first so that text[key.size()] exists. The key must start the line
        // and be followed directly by '=', so comment lines and indented lines are passed over.
        if (text.size() <= key.size() || text.substr(0, key.size()) != key || text[key.size()] != '=')
            continue;
        const std::string path = without_trailing_slash(value_of(text.substr(key.size() + 1), home));
        // The first line with the key decides, even a malformed one: its empty value is returned
        // without trying the default folder. Both sides have lost their trailing slashes, so
        // "$HOME/" also compares equal to the home.
        return path == home ? std::string() : path;
    }
    return existing_default_folder(which, home);
}


io_result ensure_private_folder(const std::string& path)
{
    // The refusal text alone decides between success and failure; the caller gets the error number
    // without the text.
    const judged_folder made = open_private_folder(path, folder_use::make);
    return made.refusal.empty() ? io_result::success() : io_result{made.error};
}

io_result make_missing_folders(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? io_result::success() : io_result{ENOTDIR};
    // Only a missing entry is worth creating. Other errors, such as a folder on the way that may
    // not be searched, go back to the caller.
    if (errno != ENOENT)
        return io_result{errno};
    const std::size_t slash = path.rfind('/');
    // Parents are made first: for "/a/b/c" with only "/a" present, the calls go down to "/a", then
    // create "/a/b" and "/a/b/c" on the way back. A slash at position 0 ends the recursion, so it
    // is never called with an empty path.
    if (slash != std::string::npos && slash > 0) {
        if (const io_result parent = make_missing_folders(path.substr(0, slash)); !parent)
            return parent;
    }
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return io_result::success();
    return io_result{errno};
}

io_result make_private_folders(const std::string& path)
{
    std::error_code ignored;
    // The error is dropped because the lstat below judges the outcome, whether the folder was made
    // now or was there before.
    std::filesystem::create_directories(path, ignored);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return io_result{errno};
    if (!S_ISDIR(st.st_mode))
        return io_result{ENOTDIR};
    // `st` holds the mode from before the chmod. When the chmod fails, 0755 & 0077 leaves 0055 and
    // is an error, while 0700 & 0077 leaves 0 and passes.
    if (::chmod(path.c_str(), 0700) != 0 && (st.st_mode & 0077) != 0)
        return io_result{errno};
    return io_result::success();
}

std::string executable_folder()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without telling, so a completely filled buffer counts as a
    // failure. It writes no terminating zero either, hence the explicit length below.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return {};
    return folder_of(std::string_view(buffer.data(), static_cast<std::size_t>(length)), "");
}

}  // namespace platform
