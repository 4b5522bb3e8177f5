// platform/file_trust.cpp: lstat of the file and of each folder above it.
#include "platform/file_trust.h"

#include "platform/user_folders.h"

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

// Why `path` (lstat, so a link is judged as the link) could be changed by
// another user; none when it is missing and `missing_is_fine`.
std::optional<std::string> entry_reason(const std::string& path, bool missing_is_fine)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT && missing_is_fine)
            return std::nullopt;
        return path + " cannot be examined (" + std::strerror(errno) + ")";
    }
    return others_may_change(path, {st.st_uid, st.st_mode}, ::geteuid());
}

// Why `path` or one of its folders up to `home` (else "/") could be changed
// by another user; none when neither can be.
std::optional<std::string> chain_reason(const std::string& path, const std::string& home)
{
    for (std::string folder = folder_of_path(path); !folder.empty(); folder = folder_of_path(folder)) {
        if (std::optional<std::string> why = entry_reason(folder, /*missing_is_fine=*/false))
            return why;
        if (folder == home)
            break;
    }
    return std::nullopt;
}

// `path` with every link resolved; empty when it cannot be.
std::string resolved(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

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

std::optional<std::string> untrusted_file_reason(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return std::nullopt;
    const std::string home = home_folder();
    if (std::optional<std::string> why = entry_reason(path, /*missing_is_fine=*/false))
        return why;
    if (std::optional<std::string> why = chain_reason(path, home))
        return why;
    if (!S_ISLNK(st.st_mode))
        return std::nullopt;
    const std::string target = resolved(path);
    if (target.empty())
        return std::nullopt;  // a dangling link: nothing to read
    if (std::optional<std::string> why = entry_reason(target, /*missing_is_fine=*/false))
        return why;
    return chain_reason(target, home);
}

}  // namespace platform
