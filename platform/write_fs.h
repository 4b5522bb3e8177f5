// platform/write_fs.h: the write path of the file system behind one narrow
// interface: create a new file or open one to patch in place, write, read
// back, flush, close, rename without replacing, rename over, unlink, copy,
// and make a folder or a symbolic link.
// Every writer of user data goes through it, so that tests can hand in
// faulty_write_fs (platform/faulty_write_fs.h) and see each failure a disk
// gives (short write, disk full, fsync failure, refused rename, EXDEV).
//
// Errors are values: every fallible call returns an io_result holding 0 or
// the errno value of the failure; nothing throws except std::bad_alloc, and
// errno is not part of the contract. Paths are UTF-8 texts handed to the
// system unchanged. system_write_fs() is the real implementation: stateless,
// any thread. A write_file_i belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The outcome of one call: 0 or an errno value (EIO, ENOSPC, EXDEV, ...).
struct [[nodiscard]] io_result {
    int error = 0;

    static io_result success() { return {}; }
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The system's message for the error ("No space left on device"); empty
    // on success.
    std::string text() const;
};

// A file open for writing. Closing it is explicit (close reports late write
// errors); one that is destroyed open is closed without a report.
class write_file_i {
public:
    virtual ~write_file_i() = default;

    // Writes all `n` bytes at the current position and moves it past them.
    // A failure may leave part of the bytes written.
    [[nodiscard]] virtual io_result write(const void* bytes, std::size_t n) = 0;

    // Writes all `n` bytes at `offset`; the current position does not move.
    [[nodiscard]] virtual io_result write_at(const void* bytes, std::size_t n, std::uint64_t offset) = 0;

    // Reads up to `n` bytes at `offset` into `into` until `n` or the end of
    // the file; `got` is the count read (also on failure).
    [[nodiscard]] virtual io_result read_at(void* into, std::size_t n, std::uint64_t offset, std::size_t& got) = 0;

    // The file's size in bytes into `size`.
    [[nodiscard]] virtual io_result size(std::uint64_t& size) = 0;

    // Cuts or extends the file to `size` bytes.
    [[nodiscard]] virtual io_result truncate(std::uint64_t size) = 0;

    // Flushes the file's data and size to the disk.
    [[nodiscard]] virtual io_result sync() = 0;

    // Gives the file the permission bits, owner and group (where this
    // process may) and extended attributes of the existing file `path`, and
    // its access and modification times when `with_times`. A missing `path`
    // leaves everything as it is; extended attributes that either file
    // system does not keep are skipped.
    [[nodiscard]] virtual io_result take_attributes_of(const std::string& path, bool with_times) = 0;

    // Closes the file; later calls fail with EBADF. Closing twice gives
    // success the second time.
    [[nodiscard]] virtual io_result close() = 0;
};

class write_fs_i {
public:
    virtual ~write_fs_i() = default;

    // Creates `path` as a new empty file with permission bits `mode` (less
    // the umask), failing with EEXIST when anything has that name, and opens
    // it for writing into `file`.
    [[nodiscard]] virtual io_result create_new(const std::string& path, unsigned mode,
                                               std::unique_ptr<write_file_i>& file) = 0;

    // Opens the existing regular file `path` for reading and writing in
    // place, keeping every other opener of this program out until it closes.
    [[nodiscard]] virtual io_result open_existing(const std::string& path, std::unique_ptr<write_file_i>& file) = 0;

    // Renames `from` to `to` only when nothing has the name `to` (EEXIST
    // otherwise); EXDEV when they lie on two file systems.
    [[nodiscard]] virtual io_result rename_no_replace(const std::string& from, const std::string& to) = 0;

    // Renames `from` over `to` in one step: `to` is either its old file or
    // the new one, never missing. The commit of every whole-file write.
    [[nodiscard]] virtual io_result rename_over(const std::string& from, const std::string& to) = 0;

    // Removes the file (not a folder) `path`.
    [[nodiscard]] virtual io_result unlink(const std::string& path) = 0;

    // Flushes the folder `path` itself, so that renames in it last.
    [[nodiscard]] virtual io_result sync_folder(const std::string& path) = 0;

    // Creates the folder `path` with permission bits `mode` (less the
    // umask), failing with EEXIST when anything has that name.
    [[nodiscard]] virtual io_result make_folder(const std::string& path, unsigned mode) = 0;

    // Creates `path` as a symbolic link holding `target` (not checked: it
    // may name nothing), failing with EEXIST when anything has that name.
    [[nodiscard]] virtual io_result make_link(const std::string& target, const std::string& path) = 0;

    // Copies the regular file `from` to the new file `to` (never replacing
    // one): content, permission bits, owner where allowed, extended
    // attributes and modification time, flushed to the disk. Made of the
    // calls above, so their failures show here too; on failure `to` is
    // removed again.
    [[nodiscard]] io_result copy(const std::string& from, const std::string& to);

    // The same into `file`, a new file just created at `path` by this
    // object: afterwards `file` is closed; on failure `path` is removed.
    [[nodiscard]] io_result copy_into(const std::string& from, write_file_i& file, const std::string& path);

    // Moves `from` to `to` without ever replacing an existing `to` (EEXIST).
    // Across file systems (EXDEV) a regular file is copied beside `to` under
    // a temporary name, put in place and the original removed (when that
    // removal fails, the copy goes again, so nothing is duplicated); a
    // folder then fails with EXDEV. Made of the calls above.
    [[nodiscard]] io_result move_no_replace(const std::string& from, const std::string& to);
};

// The real file system.
write_fs_i& system_write_fs();

}  // namespace platform
