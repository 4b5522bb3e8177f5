// platform/file_handle.h: an open file descriptor and the calls made on it.
// Share modes are advisory locks (flock) taken when a file is opened: readers
// share, an exclusive writer keeps everyone else of this program out until
// it closes; other programs are not stopped. Reads and writes retry after
// interruptions. A failure comes as a result holding the errno value of the
// failing call (ENOENT, EISDIR, EWOULDBLOCK, ...; EIO where the system gave
// none). A handle belongs to one thread at a time.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class file_handle {
public:
    // No file.
    file_handle() = default;
    // Takes ownership of an open descriptor (or -1).
    explicit file_handle(int fd) : m_fd(fd) {}
    ~file_handle();
    file_handle(file_handle&& other) noexcept;
    file_handle& operator=(file_handle&& other) noexcept;
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;

    // An existing regular file for reading under a shared lock; `sequential`
    // tells the system that it will be read from start to end. Fails when it
    // is missing, unreadable, not a regular file (EISDIR for a folder, EINVAL
    // for a pipe or a device) or held by an exclusive writer (EWOULDBLOCK).
    static result<file_handle> open_read(const std::string& path, bool sequential);

    // As open_read (read from start to end), but failing with ELOOP when the
    // last part of `path` is a symbolic link.
    static result<file_handle> open_read_no_link(const std::string& path);

    // An existing regular file for reading and writing under an exclusive
    // lock (or a shared one when `exclusive` is false). Fails when it is
    // missing, not a regular file, cannot be written or is locked against it.
    static result<file_handle> open_read_write(const std::string& path, bool exclusive);

    bool is_open() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Closes now; a failure when the close reported an error (a late write
    // error shows there). Closing no file succeeds.
    io_result close();

    // Reads up to `n` bytes at the current position: the count read (0 at
    // the end).
    result<std::size_t> read(void* into, std::size_t n);

    // Reads up to `n` bytes at `offset` until `n` or the end: the count read.
    // The current position does not move.
    result<std::size_t> read_at(void* into, std::size_t n, std::uint64_t offset);

    // Writes all `n` bytes at the current position; a failure may leave part
    // of them written.
    io_result write_all(const void* bytes, std::size_t n);

    // Writes all `n` bytes at `offset`; the current position does not move.
    io_result write_all_at(const void* bytes, std::size_t n, std::uint64_t offset);

    // Moves the current position to `offset` from the start.
    io_result seek(std::uint64_t offset);

    // The file's size in bytes.
    result<std::uint64_t> size() const;

    // Cuts or extends the file to `size` bytes.
    io_result truncate(std::uint64_t size);

    // Flushes the file's data and size to the disk.
    io_result sync();

    // Maps the first `size` bytes (readable, and writable when asked; writes
    // reach the file). Null when the mapping fails, also for size 0. Undo
    // with unmap.
    void* map(std::size_t size, bool writable) const;
    static void unmap(void* view, std::size_t size);

private:
    int m_fd = -1;
};

}  // namespace platform
