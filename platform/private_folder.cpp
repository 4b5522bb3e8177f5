// platform/private_folder.cpp: the walk with openat/fstatat from "/", and
// the setting aside of what another user could have planted.
#include "platform/private_folder.h"

#include "platform/file_trust.h"
#include "platform/user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

namespace {

// More links than this on one walk is a loop (the system's own limit).
constexpr int most_links = 40;

// The entries set aside by this process, not yet taken.
std::mutex set_aside_mutex;
std::vector<std::string> set_aside_notes;

// One folder the walk has passed: open (O_PATH) and its real path.
struct step {
    file_handle fd;
    std::string path;
};

// The parts of `path` between its slashes, empty ones left out.
std::deque<std::string> parts_of(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// True when `folder` lies strictly above `home` ("/" and "/home" above
// "/home/ana"): those belong to the system, not to the user.
bool above(const std::string& folder, const std::string& home)
{
    if (home.empty() || home == "/" || folder.size() >= home.size())
        return false;
    if (folder == "/")
        return true;
    return home.compare(0, folder.size(), folder) == 0 && home[folder.size()] == '/';
}

std::string real_path_of(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The folders above the home folder, as written and resolved.
struct home_places {
    std::string home = home_folder();
    std::string real_home = home.empty() ? std::string() : real_path_of(home);

    bool above_home(const std::string& folder) const { return above(folder, home) || above(folder, real_home); }
};

judged_folder refused(int error, std::string why)
{
    judged_folder out;
    out.error = error;
    out.refusal = std::move(why);
    return out;
}

judged_folder system_refusal(const std::string& path, const char* what)
{
    const int error = errno;
    return refused(error, path + " " + what + " (" + std::strerror(error) + ")");
}

// The target of the link `name` in the folder `folder`; empty when it
// cannot be read.
std::string link_target(int folder, const std::string& name)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return {};
    return std::string(target, static_cast<std::size_t>(length));
}

// A new name for `name` in the folder `folder` that nothing has yet:
// "<name>.set-aside", else with a number; empty when none is free.
std::string free_aside_name(int folder, const std::string& name)
{
    for (int n = 1; n < 100; ++n) {
        const std::string candidate = name + ".set-aside" + (n == 1 ? std::string() : "-" + std::to_string(n));
        struct stat st {};
        if (::fstatat(folder, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return candidate;
    }
    return {};
}

// True for an entry of a folder that was open to others that another user
// could have put or kept there: one they own, a regular file with a second
// name (which they may hold), a folder they may write.
bool could_be_planted(const struct stat& st)
{
    if (st.st_uid != ::geteuid())
        return true;
    if (S_ISREG(st.st_mode) && st.st_nlink > 1)
        return true;
    return S_ISDIR(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The names in the folder open as `folder`, "." and ".." left out.
std::vector<std::string> entry_names(int folder)
{
    std::vector<std::string> names;
    const int copy = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Renames, in the folder open as `folder` at `path` (now closed to
// others), every entry could_be_planted finds; a refusal naming the first
// that cannot be renamed.
std::optional<judged_folder> set_aside_planted(int folder, const std::string& path)
{
    for (const std::string& name : entry_names(folder)) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !could_be_planted(st))
            continue;
        const std::string aside = free_aside_name(folder, name);
        if (aside.empty() || ::renameat(folder, name.c_str(), folder, aside.c_str()) != 0)
            return refused(EPERM, joined(path, name) + " may have been put there by another user and cannot be set aside");
        const std::lock_guard hold(set_aside_mutex);
        set_aside_notes.push_back(joined(path, name));
    }
    return std::nullopt;
}

// Judges the folder the walk arrived at, open as `out.folder` and named
// `path` in what is said (the path asked for, and where it leads), its
// real path `real`:
// it must be this user's; making, it is made 0700, and what others could
// have put in it while it was open is set aside.
judged_folder judge_last(judged_folder out, const std::string& path, const std::string& real, folder_use use)
{
    struct stat st {};
    if (::fstat(out.folder.fd(), &st) != 0)
        return system_refusal(path, "cannot be examined");
    if (st.st_uid != ::geteuid())
        return refused(EPERM, path + " belongs to user " + std::to_string(st.st_uid));
    const bool was_open = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (use == folder_use::judge) {
        if (std::optional<std::string> why = others_may_change(path, {st.st_uid, st.st_mode & ~S_ISVTX}, st.st_uid))
            return refused(EPERM, std::move(*why));
        return out;
    }
    if ((st.st_mode & 0077) != 0 && ::fchmod(out.folder.fd(), 0700) != 0 && was_open)
        return refused(EPERM, path + " may be written by other users and cannot be made private ("
                                  + std::strerror(errno) + ")");
    if (was_open)
        if (std::optional<judged_folder> why = set_aside_planted(out.folder.fd(), real))
            return std::move(*why);
    return out;
}

// The state of one walk: the folders passed, the parts still to walk.
struct walk {
    std::vector<step> passed;
    std::deque<std::string> rest;
    int links = 0;
    home_places homes;
    folder_use use;
};

// Follows the link `name` (whose attributes are `st`) in the last folder
// passed: its parts come before the rest; one that is not this user's or
// root's is refused.
std::optional<judged_folder> follow_link(walk& w, const std::string& name, const struct stat& st)
{
    const std::string at = joined(w.passed.back().path, name);
    if (std::optional<std::string> why = others_may_change(at, {st.st_uid, st.st_mode}, ::geteuid()))
        return refused(EPERM, std::move(*why));
    if (++w.links > most_links)
        return refused(ELOOP, at + " leads through too many links");
    const std::string target = link_target(w.passed.back().fd.fd(), name);
    if (target.empty())
        return system_refusal(at, "cannot be read");
    if (target.front() == '/')
        w.passed.resize(1);
    std::deque<std::string> parts = parts_of(target);
    w.rest.insert(w.rest.begin(), parts.begin(), parts.end());
    return std::nullopt;
}

// Looks at `name` in the last folder passed (making it when missing and
// asked): its attributes, or a refusal; none with `missing` set when it is
// missing and not to be made.
std::optional<judged_folder> look_at(walk& w, const std::string& name, struct stat& st, bool& missing)
{
    const int folder = w.passed.back().fd.fd();
    const std::string at = joined(w.passed.back().path, name);
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return std::nullopt;
    if (errno != ENOENT)
        return system_refusal(at, "cannot be examined");
    if (w.use == folder_use::judge) {
        missing = true;
        return std::nullopt;
    }
    if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST)
        return system_refusal(at, "cannot be made");
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return system_refusal(at, "cannot be examined");
    return std::nullopt;
}

// Passes into the folder `name` (attributes `st`) of the last folder
// passed: judged unless it is the last or above the home folder, then
// opened without following a link and checked to be the folder judged.
std::optional<judged_folder> enter(walk& w, const std::string& name, const struct stat& st)
{
    const std::string at = joined(w.passed.back().path, name);
    if (!S_ISDIR(st.st_mode))
        return refused(ENOTDIR, at + " is not a folder");
    const bool last = w.rest.empty();
    if (!last && !w.homes.above_home(at))
        if (std::optional<std::string> why = others_may_change(at, {st.st_uid, st.st_mode}, ::geteuid()))
            return refused(EPERM, std::move(*why));
    file_handle opened(::openat(w.passed.back().fd.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.is_open())
        return system_refusal(at, "cannot be opened");
    struct stat now {};
    if (::fstat(opened.fd(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return refused(EAGAIN, at + " changed while it was being checked");
    w.passed.push_back({std::move(opened), at});
    return std::nullopt;
}

// Takes the next part of the walk; a refusal, or none (with `missing` set
// when the walk ends at a missing part).
std::optional<judged_folder> next_part(walk& w, bool& missing)
{
    const std::string name = w.rest.front();
    w.rest.pop_front();
    if (name == ".")
        return std::nullopt;
    if (name == "..") {
        if (w.passed.size() > 1)
            w.passed.pop_back();
        return std::nullopt;
    }
    struct stat st {};
    if (std::optional<judged_folder> why = look_at(w, name, st, missing); why || missing)
        return why;
    if (S_ISLNK(st.st_mode))
        return follow_link(w, name, st);
    return enter(w, name, st);
}

}  // namespace

judged_folder open_private_folder(const std::string& path, folder_use use)
{
    if (path.empty() || path.front() != '/')
        return refused(EINVAL, "\"" + path + "\" is not an absolute path");
    walk w{{}, parts_of(path), 0, {}, use};
    w.passed.push_back({file_handle(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"});
    if (!w.passed.back().fd.is_open())
        return system_refusal("/", "cannot be opened");
    bool missing = false;
    while (!w.rest.empty())
        if (std::optional<judged_folder> why = next_part(w, missing); why || missing)
            return why ? std::move(*why) : judged_folder{};
    if (w.passed.size() < 2)
        return refused(EPERM, path + " is the root folder");
    const step& last = w.passed.back();
    judged_folder out;
    out.folder = file_handle(::openat(last.fd.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.folder.is_open())
        return system_refusal(last.path, "cannot be opened");
    const std::string named = last.path == path ? path : path + " (" + last.path + ")";
    return judge_last(std::move(out), named, last.path, use);
}

std::vector<std::string> take_set_aside_entries()
{
    const std::lock_guard hold(set_aside_mutex);
    return std::exchange(set_aside_notes, {});
}

}  // namespace platform
