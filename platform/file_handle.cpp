// platform/file_handle.cpp: POSIX descriptors with flock share modes.
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {
namespace {

// The errno value of the call that just failed; EIO when it set none.
int last_errno()
{
    return errno != 0 ? errno : EIO;
}

// The outcome of a system call that returned `rc` (-1 with errno on failure).
io_result outcome_of(long rc)
{
    return rc < 0 ? io_result{last_errno()} : io_result::success();
}

// Opens the regular file `path` and takes the advisory lock `lock`; a lock
// that the file system does not support is done without, one held by someone
// else fails. Folders, pipes and devices are refused (O_NONBLOCK keeps a pipe
// from blocking the open; it means nothing to regular files).
result<file_handle> open_locked(const std::string& path, int flags, int lock)
{
    file_handle file(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!file.is_open() || ::fstat(file.fd(), &st) != 0)
        return result<file_handle>::failure(last_errno());
    if (!S_ISREG(st.st_mode))
        return result<file_handle>::failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (::flock(file.fd(), lock | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return result<file_handle>::failure(EWOULDBLOCK);
    return file;
}

// `opened` with the read-ahead `advice` given to the system.
result<file_handle> advised(result<file_handle> opened, int advice)
{
    if (opened)
        ::posix_fadvise(opened->fd(), 0, 0, advice);
    return opened;
}

}  // namespace

file_handle::~file_handle()
{
    if (m_fd >= 0) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
}

file_handle::file_handle(file_handle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

file_handle& file_handle::operator=(file_handle&& other) noexcept
{
    if (this != &other) {
        file_handle old(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
    }
    return *this;
}

result<file_handle> file_handle::open_read(const std::string& path, bool sequential)
{
    // Readers that jump (metadata parsers reading a header, then a block
    // at an offset) get no read-ahead: the system's default would read
    // some 240 KB of every file for an EXIF block in its first 20 KB.
    return advised(open_locked(path, O_RDONLY, LOCK_SH), sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
}

result<file_handle> file_handle::open_read_no_link(const std::string& path)
{
    return advised(open_locked(path, O_RDONLY | O_NOFOLLOW, LOCK_SH), POSIX_FADV_SEQUENTIAL);
}

result<file_handle> file_handle::open_read_write(const std::string& path, bool exclusive)
{
    return advised(open_locked(path, O_RDWR, exclusive ? LOCK_EX : LOCK_SH), POSIX_FADV_RANDOM);
}

io_result file_handle::close()
{
    if (m_fd < 0)
        return io_result::success();
    return outcome_of(::close(std::exchange(m_fd, -1)));
}

result<std::size_t> file_handle::read(void* into, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, into, n);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return result<std::size_t>::failure(last_errno());
    }
}

result<std::size_t> file_handle::read_at(void* into, std::size_t n, std::uint64_t offset)
{
    auto* at = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, at + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result<std::size_t>::failure(last_errno());
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

io_result file_handle::write_all(const void* bytes, std::size_t n)
{
    const auto* at = static_cast<const char*>(bytes);
    while (n > 0) {
        errno = 0;
        const ssize_t written = ::write(m_fd, at, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)  // 0: nothing written, no errno value
            return {last_errno()};
        at += written;
        n -= static_cast<std::size_t>(written);
    }
    return io_result::success();
}

io_result file_handle::write_all_at(const void* bytes, std::size_t n, std::uint64_t offset)
{
    const auto* at = static_cast<const char*>(bytes);
    while (n > 0) {
        errno = 0;
        const ssize_t written = ::pwrite(m_fd, at, n, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)  // 0: nothing written, no errno value
            return {last_errno()};
        at += written;
        offset += static_cast<std::uint64_t>(written);
        n -= static_cast<std::size_t>(written);
    }
    return io_result::success();
}

io_result file_handle::seek(std::uint64_t offset)
{
    return outcome_of(::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET));
}

result<std::uint64_t> file_handle::size() const
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return result<std::uint64_t>::failure(last_errno());
    return static_cast<std::uint64_t>(st.st_size);
}

io_result file_handle::truncate(std::uint64_t size)
{
    return outcome_of(::ftruncate(m_fd, static_cast<off_t>(size)));
}

io_result file_handle::sync()
{
    return outcome_of(::fsync(m_fd));
}

void* file_handle::map(std::size_t size, bool writable) const
{
    if (size == 0)
        return nullptr;
    void* view = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, m_fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void file_handle::unmap(void* view, std::size_t size)
{
    if (view)
        ::munmap(view, size);
}

}  // namespace platform
