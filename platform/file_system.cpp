// platform/file_system.cpp: files and folders on Linux (statx, renameat2,
// O_EXCL creation, fsync before rename).
#include "platform/file_system.h"

#include "platform/file_handle.h"
#include "platform/file_time.h"
#include "platform/path_parts.h"
#include "platform/staged_file.h"
#include "platform/write_fs.h"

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
#include <filesystem>

namespace platform {
namespace {

std::int64_t filetime_of(const statx_timestamp& t)
{
    return filetime_from_posix(t.tv_sec, t.tv_nsec);
}

// True when the caller may not write the file according to its mode (root
// may write anything, so for root only a mode without any write bit counts).
bool is_read_only(const struct statx& st)
{
    // One class of the mode decides, the first that fits: owner, then group, then others. With
    // mode 0464 the owner counts as read-only although the group may write.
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
    // "/a/.b//" loses both slashes, so the test sees ".b"; the size check keeps "/" itself from
    // becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return name_of(path);
}

bool is_hidden_name(std::string_view name)
{
    // "." is too short and ".." is named, so neither counts as hidden.
    return name.size() > 1 && name[0] == '.' && name != "..";
}

// For a followed link `st` describes the target while `name` is the link's own, so whether it is
// hidden depends on the link's name.
file_info info_of(const struct statx& st, bool link, std::string_view name)
{
    file_info info;
    // The default is all ones (invalid), and bits added to that would be lost.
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
    // stx_mask tells which fields the file system filled in; without the birth time bit stx_btime
    // holds nothing usable.
    info.created = (st.stx_mask & STATX_BTIME) ? filetime_of(st.stx_btime) : info.modified;
    // Major number in the high half, minor in the low: 8 and 1 give 0x800000001.
    info.device = (std::uint64_t{st.stx_dev_major} << 32) | st.stx_dev_minor;
    info.inode = st.stx_ino;
    return info;
}

result<file_info> examine(int dir_fd, const char* path, std::string_view name)
{
    constexpr unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    struct statx st;
    // The first look does not follow a link, as that is the only way to see that there is one.
    // AT_NO_AUTOMOUNT keeps a mere look from mounting something.
    if (::statx(dir_fd, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &st) != 0)
        return result<file_info>::failure(errno != 0 ? errno : EIO);
    const bool link = S_ISLNK(st.stx_mode);
    if (link) {
        struct statx target;
        // When the target cannot be examined, `st` keeps the link's own facts and the call still
        // succeeds.
        if (::statx(dir_fd, path, AT_NO_AUTOMOUNT, mask, &target) == 0)
            st = target;
    }
    return info_of(st, link, name);
}

// The outcome of a system call that returned `rc` (0 or -1 with errno).
io_result outcome_of(int rc)
{
    if (rc == 0)
        return io_result::success();
    // EIO stands in when errno is 0, so that a failed call never yields an error value of 0.
    return io_result{errno != 0 ? errno : EIO};
}

}  // namespace

result<file_info> file_attributes_ex(const std::string& path)
{
    return examine(AT_FDCWD, path.c_str(), last_name(path));
}

result<file_info> file_attributes_at(int dir_fd, const char* name)
{
    // The name is looked up relative to the open folder, so the entry is found even if the
    // folder's path has changed since it was opened.
    return examine(dir_fd, name, name);
}

folder_reader::folder_reader(const std::string& path) : m_dir(::opendir(path.c_str())) {}

folder_reader::~folder_reader()
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
}

std::optional<folder_entry> folder_reader::next()
{
    if (!m_dir)
        return std::nullopt;
    DIR* dir = static_cast<DIR*>(m_dir);
    for (;;) {
        const dirent* entry = ::readdir(dir);
        // readdir returns null both at the end and on an error, and the two are not told apart.
        if (!entry)
            return std::nullopt;
        // This view points into readdir's own buffer, which the next call may overwrite; the entry
        // returned below holds a copy.
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..")
            continue;
        auto facts = file_attributes_at(::dirfd(dir), entry->d_name);
        return folder_entry{std::string(entry_name), facts ? *facts : file_info{}};
    }
}

std::uint32_t folder_attributes(const std::string& path)
{
    const auto info = file_attributes_ex(path);
    return info ? info->attributes : invalid_file_attributes;
}

bool file_exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, which is why a dangling one counts. Any failure gives false,
    // also one caused by a folder that may not be searched.
    return ::lstat(path.c_str(), &st) == 0;
}

void make_owner_only_file(const std::string& path)
{
    struct stat st {};
    // lstat reports a link as a link, so S_ISREG leaves links out. The mode becomes exactly 0600,
    // whatever the owner's bits were: 0755 loses the owner's execute bit too. A failed chmod is
    // ignored.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        (void)::chmod(path.c_str(), 0600);
}

bool running_as_root()
{
    return ::geteuid() == 0;
}

io_result delete_file(const std::string& path)
{
    return outcome_of(::unlink(path.c_str()));
}

io_result create_folder(const std::string& path)
{
    return outcome_of(::mkdir(path.c_str(), 0777));
}

std::string make_private_temp_folder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X's in place, so `pattern` holds the real path afterwards.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

io_result remove_folder_tree(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    // The library reports through `error`, not errno, so its value is copied to where outcome_of
    // looks. A missing path is no error to remove_all, so it succeeds.
    errno = error.value();
    return outcome_of(error ? -1 : 0);
}

io_result set_file_time(const std::string& path, std::int64_t filetime)
{
    // Example: one tick before 1970 is -1. Division gives 0 milliseconds with a negative
    // remainder, so the floor is -1; that becomes second -1 with 999 milliseconds, or 999000000
    // ns.
    constexpr std::int64_t per_millisecond = 10'000;
    const std::int64_t since_1970 =
        filetime - filetime_posix_epoch_seconds * static_cast<std::int64_t>(filetime_ticks_per_second);
    std::int64_t milliseconds = since_1970 / per_millisecond;
    if (since_1970 % per_millisecond < 0)
        --milliseconds;  // floor, also before 1970
    std::int64_t seconds = milliseconds / 1000;
    std::int64_t rest = milliseconds % 1000;
    // C++ division rounds toward zero, but tv_nsec must lie in 0 to 999999999, so a negative rest
    // borrows one second.
    if (rest < 0) {
        --seconds;
        rest += 1000;
    }
    // The first entry is the access time, left alone by UTIME_OMIT, the second the modification
    // time. Flags of 0 make the call follow a link.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 1'000'000)}};
    return outcome_of(::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

io_result create_new_file(const std::string& path)
{
    file_handle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // Reads the errno that open left, so no other system call may come between.
    if (!file.is_open())
        return outcome_of(-1);
    // Closed by hand because the destructor would drop a close error.
    return file.close();
}

io_result write_file_atomic(const std::string& path, const void* bytes, std::size_t size)
{
    return write_whole_file(system_write_fs(), path, bytes, size);
}

result<std::string> create_temp_beside(const std::string& target)
{
    std::unique_ptr<write_file_i> file;
    std::string temp;
    // The temporary file goes into the folder of the file that commit_temp will replace, since a
    // rename works only within one file system.
    if (io_result made = create_temp_in(system_write_fs(), folder_of(write_target(target)), file, temp); !made)
        return result<std::string>::failure(made);
    // The caller gets only a path and opens the file itself, so this handle is closed first.
    if (io_result closed = file->close(); !closed)
        return result<std::string>::failure(closed);
    return temp;
}

io_result commit_temp(const std::string& temp, const std::string& target)
{
    return commit_file(system_write_fs(), temp, target);
}

io_result rename_no_replace(const std::string& from, const std::string& to)
{
    return system_write_fs().move_no_replace(from, to);
}

namespace {

// The run's temporary folder once made; never destroyed, so that the removal
// at exit (which runs after static destructors of objects made before it
// was registered) can still read it.
const std::string* made_run_temp_folder = nullptr;

// At a normal exit the run's temporary folder goes with everything left in
// it: nothing in it outlives the run, and each run makes its own.
void remove_run_temp_folder()
{
    if (made_run_temp_folder)
        (void)remove_folder_tree(*made_run_temp_folder);
}

}  // namespace

const std::string& run_temp_folder()
{
    // The initializer runs once, even with several threads calling. A failure is kept as well: the
    // empty string stays for the whole run and no second attempt is made.
    static const std::string* const folder = []() -> const std::string* {
        // An empty TMPDIR counts as unset.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessavorin-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return new std::string();
        // Set before the handler is registered, so the handler finds the path whenever it runs.
        made_run_temp_folder = new std::string(std::move(pattern));
        std::atexit(remove_run_temp_folder);
        return made_run_temp_folder;
    }();
    return *folder;
}

std::string last_error_text(int error)
{
    if (error == 0)
        return {};
    char buffer[256];
    // This is the GNU strerror_r, which returns the text and may leave `buffer` unused, so the
    // returned pointer is what counts. It is copied into the string before `buffer` goes away.
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace platform
