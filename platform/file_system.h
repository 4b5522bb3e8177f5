// platform/file_system.h: the program's calls on files and folders.
// Paths are UTF-8 texts handed to the system unchanged (Linux names are bytes).
// File facts come back in a portable attribute word with the Windows bit
// values, so attribute logic elsewhere stays the same on every platform:
//   read-only 0x1 (no write permission for the caller's class in the mode;
//   for root: no write bit at all), hidden 0x2 (the name starts with '.'),
//   folder 0x10, link 0x400 (the path itself is a symbolic link; the other
//   facts are those of its target); all ones = invalid (missing).
// Times are FILETIME units (platform/file_time.h): 100 ns since 1601-01-01
// UTC. The creation time is the birth time where the file system keeps one,
// else the modification time.
//
// Whole-file writes are atomic (temporary name in the same folder, write,
// fsync, rename), and renames never replace an existing file. A call that
// changes something returns an io_result (platform/write_fs.h) holding the
// errno value of its failure. None throws except std::bad_alloc. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace platform {

inline constexpr std::uint32_t attribute_read_only = 0x1;
inline constexpr std::uint32_t attribute_hidden = 0x2;
inline constexpr std::uint32_t attribute_directory = 0x10;
inline constexpr std::uint32_t attribute_link = 0x400;
inline constexpr std::uint32_t invalid_file_attributes = 0xFFFFFFFF;

// Facts about one file or folder.
struct file_info {
    std::uint32_t attributes = invalid_file_attributes;
    std::uint64_t size = 0;      // bytes; 0 for a folder
    std::int64_t created = 0;    // FILETIME units
    std::int64_t accessed = 0;   // FILETIME units
    std::int64_t modified = 0;   // FILETIME units
    std::uint64_t device = 0;    // (device, inode) identify the file across
    std::uint64_t inode = 0;     // links, for walks that must not loop
};

// The facts of `path` (a link is followed, and marked with attribute_link; a
// dangling link gives the link's own facts), or the errno value of why the
// path cannot be examined.
result<file_info> file_attributes_ex(const std::string& path);

// The same for the entry `name` of the open folder `dir_fd` (the listings'
// form: no path is built). `name` must not contain '/'.
result<file_info> file_attributes_at(int dir_fd, const char* name);

// One entry of a folder: its name and facts.
struct folder_entry {
    std::string name;
    file_info info;
};

// Reads the entries of one folder in the file system's order, without "."
// and "..". Belongs to one thread at a time.
class folder_reader {
public:
    // Opens `path`; is_open() tells whether it could be read.
    explicit folder_reader(const std::string& path);
    ~folder_reader();
    folder_reader(const folder_reader&) = delete;
    folder_reader& operator=(const folder_reader&) = delete;

    bool is_open() const { return m_dir != nullptr; }

    // The next entry's name and facts; none at the end, on a read error and
    // when nothing is open. An entry that vanished before it could be
    // examined comes with invalid_file_attributes.
    [[nodiscard]] std::optional<folder_entry> next();

private:
    void* m_dir = nullptr;  // DIR*
};

// The attribute word of `path`, invalid_file_attributes when it is missing.
std::uint32_t folder_attributes(const std::string& path);

// True when the file or folder exists (a dangling link counts).
bool file_exists(const std::string& path);

// Takes the rights of everyone but the owner from the regular file `path`
// when this user owns it and others have any; a link, a folder, another
// user's file and a missing path are left alone. What a user keeps private
// stays private also where an earlier version made it readable.
void make_owner_only_file(const std::string& path);

// True when this process runs as root (its effective user).
bool running_as_root();

// Removes a file (not a folder); the errno value when it cannot.
io_result delete_file(const std::string& path);

// Creates one folder (mode 0777 less the umask); the parent must exist.
// Fails when it cannot, with EEXIST when something already has that name.
io_result create_folder(const std::string& path);

// A new empty folder of mode 0700 under `parent` (its name starts with
// `prefix`); empty when it cannot be made.
std::string make_private_temp_folder(const std::string& parent, const std::string& prefix);

// Removes the folder `path` with every file and folder in it; links are
// removed, never followed. Fails with the first error met.
io_result remove_folder_tree(const std::string& path);

// Sets the file's modification time (this platform's stand-in for the
// creation time), to whole milliseconds; the access time is kept.
// Fails when the file is missing or the time cannot be set.
io_result set_file_time(const std::string& path, std::int64_t filetime);

// Creates `path` as a new empty file (mode 0600) only when nothing has that
// name yet (O_EXCL). Fails (EEXIST) when it exists or cannot be created.
io_result create_new_file(const std::string& path);

// Writes `size` bytes to `path` as a whole: into a new temporary file in the
// same folder, flushed to disk, then renamed over `path`. An existing file
// keeps its permissions and stays whole until the rename; on any failure the
// temporary file is removed and the failure returned.
io_result write_file_atomic(const std::string& path, const void* bytes, std::size_t size);

// For writers that stream into a file and put it in place at the end:
// creates a new empty file with a fresh hidden name in the folder of `target`
// (O_EXCL) and returns its path, or why none could be made.
result<std::string> create_temp_beside(const std::string& target);

// Flushes `temp` (made by create_temp_beside) to disk and renames it over
// `target` (the target of a link, when `target` is one). On failure `temp` is
// removed and the failure returned; `target` is then untouched.
io_result commit_temp(const std::string& temp, const std::string& target);

// Moves `from` to `to` without ever replacing an existing `to` (fails with
// EEXIST then). Across file systems a file is copied (content, mode,
// modification time) under a temporary name beside `to`, put in place and
// the original removed; a folder cannot be moved across file systems (EXDEV).
io_result rename_no_replace(const std::string& from, const std::string& to);

// This run's private folder for temporary files: made on first use under
// $TMPDIR (else /tmp) with mode 0700, removed with its content when the
// process exits normally. Empty when it cannot be made.
const std::string& run_temp_folder();

// The system's message for an errno value captured where a call failed
// ("No such file or directory"); empty for 0.
std::string last_error_text(int error);

}  // namespace platform
