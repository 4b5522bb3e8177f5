// platform/system_write_fs.cpp: the write path on Linux system calls
// (O_EXCL creation, pwrite, fsync, renameat2 with RENAME_NOREPLACE).
#include "platform/write_fs.h"

#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

io_result last_error()
{
    // A failed call that left errno at 0 must not yield an error code of 0, so EIO stands in.
    return {errno != 0 ? errno : EIO};
}

io_result result_of(bool ok)
{
    // `ok` is worked out before errno is read, so pass the system call itself as the argument,
    // with nothing after it that could change errno.
    return ok ? io_result::success() : last_error();
}

// Extended attributes that either side cannot hold are skipped.
bool is_unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

// Copies every extended attribute of `path` onto the open file `fd`.
io_result copy_xattrs(const std::string& path, int fd)
{
    // With a null buffer of size 0 the call only tells how many bytes the names take.
    const ssize_t list_size = ::listxattr(path.c_str(), nullptr, 0);
    if (list_size < 0)
        return is_unsupported(errno) ? io_result::success() : last_error();
    // The extra byte keeps the size above 0, because a size of 0 would ask for the length again
    // instead of reading. A file without attributes gives a buffer of 1, got is 0 and the loop
    // does not run.
    std::vector<char> names(static_cast<std::size_t>(list_size) + 1);
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    if (got < 0)
        return last_error();
    std::vector<char> value;
    for (ssize_t at = 0; at < got;) {
        const char* name = names.data() + at;
        // The names lie one after another, each ended by a zero byte. For "user.a" and "user.bc"
        // got is 15, and `at` goes from 0 to 7 to 15, where the loop ends.
        at += static_cast<ssize_t>(std::char_traits<char>::length(name)) + 1;
        const ssize_t value_size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (value_size < 0)
            continue;  // removed meanwhile
        // One spare byte again, so that an empty value is read rather than measured a second time.
        value.resize(static_cast<std::size_t>(value_size) + 1);
        const ssize_t value_got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (value_got < 0)
            continue;
        // Passes the length actually read, not the buffer's size, so the spare byte does not
        // become part of the value.
        if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(value_got), 0) != 0 && !is_unsupported(errno))
            return last_error();
    }
    return io_result::success();
}

// Adapts a file_handle to write_file_i, turning its results into plain error codes and out
// parameters.
class system_file final : public write_file_i {
public:
    explicit system_file(file_handle handle) : m_handle(std::move(handle)) {}

    io_result write(const void* bytes, std::size_t n) override
    {
        return m_handle.write_all(bytes, n);
    }

    io_result write_at(const void* bytes, std::size_t n, std::uint64_t offset) override
    {
        return m_handle.write_all_at(bytes, n, offset);
    }

    io_result read_at(void* into, std::size_t n, std::uint64_t offset, std::size_t& got) override
    {
        const result<std::size_t> count = m_handle.read_at(into, n, offset);
        // `got` is set on failure too, so the caller is not left with an old count.
        got = count ? *count : 0;
        return count.error();
    }

    io_result size(std::uint64_t& size) override
    {
        const result<std::uint64_t> bytes = m_handle.size();
        // Unlike `got` in read_at, `size` keeps its former value when the call fails.
        if (bytes)
            size = *bytes;
        return bytes.error();
    }

    io_result truncate(std::uint64_t size) override
    {
        return m_handle.truncate(size);
    }

    io_result sync() override
    {
        return m_handle.sync();
    }

    io_result take_attributes_of(const std::string& path, bool with_times) override
    {
        struct stat st;
        // A missing `path` is a success: a file written under a new name has nothing to take over
        // and keeps the mode it was created with.
        if (::stat(path.c_str(), &st) != 0)
            return errno == ENOENT ? io_result::success() : last_error();
        const int fd = m_handle.fd();
        // The mask drops the file type from st_mode: a regular file's 0100644 becomes 0644.
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            return last_error();
        // Only root or a member of the file's group may hand the file on;
        // everyone else keeps the new file as their own.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM)
            return last_error();
        if (const io_result copied = copy_xattrs(path, fd); !copied)
            return copied;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        // Without with_times the futimens call is skipped and the result is success. A later write
        // through this file moves the modification time again, so a caller who wants the old times
        // must write first.
        return result_of(!with_times || ::futimens(fd, times) == 0);
    }

    io_result close() override
    {
        return m_handle.close();
    }

private:
    file_handle m_handle;
};

// File systems without RENAME_NOREPLACE: a hard link never replaces (files);
// a folder is renamed only when nothing has the new name.
io_result rename_without_noreplace_flag(const std::string& from, const std::string& to)
{
    // link fails with EEXIST when `to` exists, checking and creating in one step. Until the unlink
    // the file has both names, and if the unlink fails both remain and the error is returned.
    if (::link(from.c_str(), to.c_str()) == 0)
        return result_of(::unlink(from.c_str()) == 0);
    // The new name is taken, which is the final answer. Other errors go on to the rename below, as
    // for a folder, which cannot be hard linked.
    if (errno == EEXIST)
        return last_error();
    struct stat st;
    // lstat also finds a link that points nowhere, so such a name counts as taken.
    if (::lstat(to.c_str(), &st) == 0)
        return {EEXIST};
    return result_of(::rename(from.c_str(), to.c_str()) == 0);
}

class system_fs final : public write_fs_i {
public:
    io_result create_new(const std::string& path, unsigned mode, std::unique_ptr<write_file_i>& file) override
    {
        // O_EXCL makes an existing name fail with EEXIST, even when it is a symbolic link;
        // create_temp_in relies on that code to try another name. O_RDWR lets read_at work on the
        // new file, and the umask still reduces `mode`.
        file_handle handle(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
        if (!handle.is_open())
            return last_error();
        file = std::make_unique<system_file>(std::move(handle));
        return io_result::success();
    }

    io_result open_existing(const std::string& path, std::unique_ptr<write_file_i>& file) override
    {
        result<file_handle> handle = file_handle::open_read_write(path, /*exclusive=*/true);
        if (!handle)
            return handle.error();
        file = std::make_unique<system_file>(std::move(*handle));
        return io_result::success();
    }

    io_result rename_no_replace(const std::string& from, const std::string& to) override
    {
        // The kernel checks for the new name and renames in one step, so nothing can appear in
        // between.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return io_result::success();
        // A file system that does not know the flag answers EINVAL.
        if (errno == EINVAL)
            return rename_without_noreplace_flag(from, to);
        return last_error();
    }

    io_result rename_over(const std::string& from, const std::string& to) override
    {
        // Replaces an existing `to` in one step, so a reader opens either the old file or the new
        // one. Both paths must be on the same file system.
        return result_of(::rename(from.c_str(), to.c_str()) == 0);
    }

    io_result unlink(const std::string& path) override
    {
        return result_of(::unlink(path.c_str()) == 0);
    }

    io_result sync_folder(const std::string& path) override
    {
        // A folder can be opened only for reading, which is enough to flush it. O_DIRECTORY
        // refuses any other kind of file.
        file_handle dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.is_open())
            return last_error();
        // Some file systems cannot flush a folder; their renames last anyway.
        const io_result synced = dir.sync();
        if (synced.error == EINVAL || synced.error == ENOTSUP)
            return io_result::success();
        return synced;
    }

    io_result make_folder(const std::string& path, unsigned mode) override
    {
        return result_of(::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0);
    }

    io_result make_link(const std::string& target, const std::string& path) override
    {
        // `target` is stored as text and need not exist; a relative one is resolved from the
        // link's own folder.
        return result_of(::symlink(target.c_str(), path.c_str()) == 0);
    }
};

}  // namespace

write_fs_i& system_write_fs()
{
    // Made on the first call, which the language keeps to one thread. The object holds no data of
    // its own, so all callers can share it.
    static system_fs fs;
    return fs;
}

}  // namespace platform
