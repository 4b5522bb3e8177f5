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

// Opens the regular file `path` and takes the advisory lock `lock`; a lock
// that the file system does not support is done without, one held by someone
// else fails. Folders, pipes and devices are refused (O_NONBLOCK keeps a pipe
// from blocking the open; it means nothing to regular files).
file_handle open_locked(const std::string& path, int flags, int lock)
{
    file_handle file(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!file.is_open() || ::fstat(file.fd(), &st) != 0)
        return file_handle();
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return file_handle();
    }
    if (::flock(file.fd(), lock | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return file_handle();
    return file;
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

file_handle file_handle::open_read(const std::string& path, bool sequential)
{
    file_handle file = open_locked(path, O_RDONLY, LOCK_SH);
    // Readers that jump (metadata parsers reading a header, then a block
    // at an offset) get no read-ahead: the system's default would read
    // some 240 KB of every file for an EXIF block in its first 20 KB.
    if (file.is_open())
        ::posix_fadvise(file.fd(), 0, 0, sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
    return file;
}

file_handle file_handle::open_read_no_link(const std::string& path)
{
    file_handle file = open_locked(path, O_RDONLY | O_NOFOLLOW, LOCK_SH);
    if (file.is_open())
        ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

file_handle file_handle::open_read_write(const std::string& path, bool exclusive)
{
    file_handle file = open_locked(path, O_RDWR, exclusive ? LOCK_EX : LOCK_SH);
    if (file.is_open())
        ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_RANDOM);
    return file;
}

bool file_handle::close()
{
    if (m_fd < 0)
        return true;
    return ::close(std::exchange(m_fd, -1)) == 0;
}

std::int64_t file_handle::read(void* into, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, into, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

std::int64_t file_handle::read_at(void* into, std::size_t n, std::uint64_t offset)
{
    auto* at = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, at + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool file_handle::write_all(const void* bytes, std::size_t n)
{
    const auto* at = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t written = ::write(m_fd, at, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

bool file_handle::write_all_at(const void* bytes, std::size_t n, std::uint64_t offset)
{
    const auto* at = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t written = ::pwrite(m_fd, at, n, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        offset += static_cast<std::uint64_t>(written);
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

bool file_handle::seek(std::uint64_t offset)
{
    return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::int64_t file_handle::size() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
}

bool file_handle::truncate(std::uint64_t size)
{
    return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

bool file_handle::sync()
{
    return ::fsync(m_fd) == 0;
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
