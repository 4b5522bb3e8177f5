// platform/file_trust.cpp: open, then fstat of what was opened and lstat
// of the path, its folders and the folders of its real path.
#include "platform/file_trust.h"

#include "platform/private_folder.h"
#include "platform/user_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// The mode's permission bits as four octal digits ("0666").
std::string octal_mode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The folder holding `path` ("/" for a name at the root); empty for "/".
std::string folder_of_path(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/")
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with every link resolved; empty when it cannot be.
std::string resolved(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// Why `path` (lstat, so a link is judged as the link) could be changed by
// another user; none when only this user and root can.
std::optional<std::string> entry_reason(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return path + " cannot be examined (" + std::strerror(errno) + ")";
    return others_may_change(path, {st.st_uid, st.st_mode}, ::geteuid());
}

// Why one of the folders of `path` up to the home folder (as written,
// `home`, or resolved, `real_home`; else up to "/") could be changed by
// another user; none when neither can be.
std::optional<std::string> chain_reason(const std::string& path, const std::string& home, const std::string& real_home)
{
    for (std::string folder = folder_of_path(path); !folder.empty(); folder = folder_of_path(folder)) {
        if (std::optional<std::string> why = entry_reason(folder))
            return why;
        if (!home.empty() && (folder == home || folder == real_home))
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> opened_file_refusal(int fd, const std::string& path)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return path + " cannot be examined (" + std::strerror(errno) + ")";
    if (!S_ISREG(opened.st_mode))
        return path + " is not a regular file";
    const std::string real = resolved(path);
    const std::string& named = real.empty() ? path : real;  // the file itself, the one a link names
    if (std::optional<std::string> why = others_may_change(named, {opened.st_uid, opened.st_mode}, ::geteuid()))
        return why;
    const std::string home = home_folder();
    const std::string real_home = home.empty() ? std::string() : resolved(home);
    if (std::optional<std::string> why = entry_reason(path))
        return why;
    if (std::optional<std::string> why = chain_reason(path, home, real_home))
        return why;
    struct stat there {};
    if (real.empty() || ::stat(real.c_str(), &there) != 0 || there.st_dev != opened.st_dev
        || there.st_ino != opened.st_ino)
        return path + " changed while it was being checked";
    if (real == path)
        return std::nullopt;  // its folders were judged above
    return chain_reason(real, home, real_home);
}

std::optional<std::string> others_may_change(const std::string& path, const owner_and_mode& entry, uid_t me)
{
    if (entry.owner != me && entry.owner != 0)
        return path + " belongs to user " + std::to_string(entry.owner);
    if (S_ISLNK(entry.mode))
        return std::nullopt;  // a link's own mode means nothing; its folder and target are checked
    const bool sticky_folder = S_ISDIR(entry.mode) && (entry.mode & S_ISVTX) != 0;
    if ((entry.mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky_folder)
        return path + " may be written by other users (mode " + octal_mode(entry.mode) + ")";
    return std::nullopt;
}

trusted_file open_trusted_file(const std::string& path)
{
    trusted_file out;
    // Non-blocking: a FIFO in its place must not hold the caller up.
    file_handle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.is_open()) {
        if (errno != ENOENT)
            out.refusal = path + " cannot be opened (" + std::strerror(errno) + ")";
        return out;
    }
    if (std::optional<std::string> why = opened_file_refusal(file.fd(), path)) {
        out.refusal = std::move(*why);
        return out;
    }
    out.file = std::move(file);
    return out;
}

std::optional<std::string> untrusted_file_reason(const std::string& path)
{
    trusted_file opened = open_trusted_file(path);
    if (opened.refusal.empty())
        return std::nullopt;
    return std::move(opened.refusal);
}

std::optional<std::string> private_folder_refusal(const std::string& path)
{
    judged_folder judged = open_private_folder(path, folder_use::judge);
    if (judged.refusal.empty())
        return std::nullopt;
    return std::move(judged.refusal);
}

}  // namespace platform
