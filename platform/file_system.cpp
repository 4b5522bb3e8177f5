// platform/file_system.cpp: files and folders on Linux (statx, renameat2,
// O_EXCL creation, fsync before rename).
#include "platform/file_system.h"

#include "platform/file_handle.h"

#include "foundation/date.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

constexpr int temp_name_attempts = 100;

// Restores errno when it goes out of scope, so that clean-up calls after a
// failure do not hide the failing call's errno.
class errno_keeper {
public:
    errno_keeper() : m_saved(errno) {}
    ~errno_keeper() { errno = m_saved; }
    errno_keeper(const errno_keeper&) = delete;
    errno_keeper& operator=(const errno_keeper&) = delete;

private:
    int m_saved;
};

std::int64_t filetime_of(const statx_timestamp& t)
{
    return filetime_from_posix(t.tv_sec, t.tv_nsec);
}

// True when the caller may not write the file according to its mode (root
// may write anything, so for root only a mode without any write bit counts).
bool is_read_only(const struct statx& st)
{
    const uid_t uid = ::geteuid();
    if (uid == 0)
        return (st.stx_mode & 0222) == 0;
    if (st.stx_uid == uid)
        return (st.stx_mode & S_IWUSR) == 0;
    if (st.stx_gid == ::getegid())
        return (st.stx_mode & S_IWGRP) == 0;
    return (st.stx_mode & S_IWOTH) == 0;
}

// The last element of a path (trailing '/' ignored), for the hidden test.
std::string_view last_name(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_hidden_name(std::string_view name)
{
    return name.size() > 1 && name[0] == '.' && name != "..";
}

file_info info_of(const struct statx& st, bool link, std::string_view name)
{
    file_info info;
    info.attributes = 0;
    if (is_read_only(st))
        info.attributes |= attribute_read_only;
    if (is_hidden_name(name))
        info.attributes |= attribute_hidden;
    if (S_ISDIR(st.stx_mode))
        info.attributes |= attribute_directory;
    if (link)
        info.attributes |= attribute_link;
    info.size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
    info.modified = filetime_of(st.stx_mtime);
    info.accessed = filetime_of(st.stx_atime);
    info.created = (st.stx_mask & STATX_BTIME) ? filetime_of(st.stx_btime) : info.modified;
    info.device = (std::uint64_t{st.stx_dev_major} << 32) | st.stx_dev_minor;
    info.inode = st.stx_ino;
    return info;
}

bool examine(int dir_fd, const char* path, std::string_view name, file_info& out)
{
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx st;
    if (::statx(dir_fd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &st) != 0)
        return false;
    const bool link = S_ISLNK(st.stx_mode);
    if (link) {
        struct statx target;
        if (::statx(dir_fd, path, AT_NO_AUTOMOUNT, mask, &target) == 0)
            st = target;
    }
    out = info_of(st, link, name);
    return true;
}

// The folder part of a path, "." for a bare name.
std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string hex16(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
}

// Creates a new file with a fresh hidden name in `folder` (O_EXCL); returns
// it open for writing (or no file) and its path in `temp_path`.
file_handle create_temp_in(const std::string& folder, mode_t mode, std::string& temp_path)
{
    static std::atomic<std::uint64_t> counter{
        (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(std::time(nullptr))};
    for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
        temp_path = folder + "/.tessavorin-" + hex16(++counter) + ".tmp";
        file_handle file(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (file.is_open() || errno != EEXIST)
            return file;
    }
    return file_handle();
}

// Makes a rename durable: flushes the folder that holds the new name.
void sync_folder(const std::string& folder)
{
    file_handle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.is_open())
        dir.sync();
}

// The file a write to `path` should replace: the target of a symbolic link,
// so that writing through a link keeps the link.
std::string write_target(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Renames the finished temporary file over `target` and makes that durable;
// when `ready` is false or the rename fails, removes the temporary file.
bool put_in_place(bool ready, const std::string& temp, const std::string& target)
{
    if (!ready || ::rename(temp.c_str(), target.c_str()) != 0) {
        const errno_keeper keep;
        ::unlink(temp.c_str());
        return false;
    }
    sync_folder(folder_of(target));
    return true;
}

bool copy_contents(file_handle& from, file_handle& to)
{
    char buffer[65536];
    for (;;) {
        const std::int64_t got = from.read(buffer, sizeof buffer);
        if (got <= 0)
            return got == 0;
        if (!to.write_all(buffer, static_cast<std::size_t>(got)))
            return false;
    }
}

// Moves a regular file to another file system: copy beside `to`, put the
// copy in place without replacing anything, then remove the original (or,
// when that fails, the copy again, so that nothing is duplicated).
bool move_across_file_systems(const std::string& from, const std::string& to)
{
    file_handle source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat st;
    if (!source.is_open() || ::fstat(source.fd(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EXDEV;
        return false;
    }
    std::string temp;
    file_handle copy = create_temp_in(folder_of(to), st.st_mode & 07777, temp);
    if (!copy.is_open())
        return false;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    const bool copied = copy_contents(source, copy) && ::fchmod(copy.fd(), st.st_mode & 07777) == 0
                        && ::futimens(copy.fd(), times) == 0 && copy.sync() && copy.close();
    if (!copied || ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const errno_keeper keep;
        ::unlink(temp.c_str());
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        const errno_keeper keep;
        ::unlink(to.c_str());
        return false;
    }
    sync_folder(folder_of(to));
    return true;
}

// File systems without RENAME_NOREPLACE: a hard link never replaces (files);
// a folder is renamed only when nothing has the new name.
bool rename_without_noreplace_flag(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) == 0)
        return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST)
        return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::int64_t filetime_from_posix(std::int64_t seconds, std::int64_t nanoseconds)
{
    return static_cast<std::int64_t>(te::date_t::from_posix({seconds, nanoseconds}).value());
}

bool file_attributes_ex(const std::string& path, file_info& out)
{
    return examine(AT_FDCWD, path.c_str(), last_name(path), out);
}

bool file_attributes_at(int dir_fd, const char* name, file_info& out)
{
    return examine(dir_fd, name, name, out);
}

folder_reader::folder_reader(const std::string& path) : m_dir(::opendir(path.c_str())) {}

folder_reader::~folder_reader()
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
}

bool folder_reader::next(std::string& name, file_info& info)
{
    if (!m_dir)
        return false;
    DIR* dir = static_cast<DIR*>(m_dir);
    for (;;) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            return false;
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..")
            continue;
        name = entry_name;
        if (!file_attributes_at(::dirfd(dir), entry->d_name, info))
            info = file_info{};
        return true;
    }
}

std::uint32_t folder_attributes(const std::string& path)
{
    file_info info;
    return file_attributes_ex(path, info) ? info.attributes : invalid_file_attributes;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool delete_file(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool create_folder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool set_file_time(const std::string& path, std::int64_t filetime)
{
    constexpr std::int64_t per_millisecond = 10'000;
    const std::int64_t since_1970 =
        filetime - te::date_t::posix_epoch_seconds * static_cast<std::int64_t>(te::date_t::ticks_per_second);
    std::int64_t milliseconds = since_1970 / per_millisecond;
    if (since_1970 % per_millisecond < 0)
        --milliseconds;  // floor, also before 1970
    std::int64_t seconds = milliseconds / 1000;
    std::int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        --seconds;
        rest += 1000;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 1'000'000)}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool create_new_file(const std::string& path)
{
    file_handle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return file.is_open() && file.close();
}

bool write_file_atomic(const std::string& path, const void* bytes, std::size_t size)
{
    const std::string target = write_target(path);
    std::string temp;
    file_handle file = create_temp_in(folder_of(target), 0666, temp);
    if (!file.is_open())
        return false;
    struct stat old;
    const bool kept_mode = ::stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)
                           || ::fchmod(file.fd(), old.st_mode & 07777) == 0;
    const bool written = kept_mode && file.write_all(bytes, size) && file.sync() && file.close();
    return put_in_place(written, temp, target);
}

std::string create_temp_beside(const std::string& target)
{
    std::string temp;
    file_handle file = create_temp_in(folder_of(write_target(target)), 0666, temp);
    return file.is_open() && file.close() ? temp : std::string();
}

bool commit_temp(const std::string& temp, const std::string& target)
{
    file_handle file(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    const bool flushed = file.is_open() && file.sync() && file.close();
    return put_in_place(flushed, temp, write_target(target));
}

bool rename_no_replace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL)
        return rename_without_noreplace_flag(from, to);
    if (errno == EXDEV)
        return move_across_file_systems(from, to);
    return false;
}

const std::string& run_temp_folder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessavorin-XXXXXX";
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    return folder;
}

std::string last_error_text(int error)
{
    if (error == 0)
        return {};
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace platform
