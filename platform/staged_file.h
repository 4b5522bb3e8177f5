// platform/staged_file.h: whole-file writes that never tear. The new content
// goes into a fresh hidden file beside the target (created with O_EXCL), is
// flushed to the disk, closed and renamed over the target in one step; then
// the folder is flushed. A target that is read-only for this process is
// refused (EACCES) before anything is made and again before the rename,
// which would otherwise replace it. Until the rename the target is untouched, and every
// failure removes the temporary file again, so the target is always either
// its old or its new file. A target that is a symbolic link keeps the link:
// the file it points at is replaced. The new file takes the old one's
// permission bits, owner and extended attributes. All writes go through the
// given write_fs_i. One thread at a time.
#pragma once

#include "platform/path_parts.h"
#include "platform/write_fs.h"

#include <memory>
#include <string>

namespace platform {

class staged_file {
public:
    // Prepares a new content for `target`; nothing is created yet.
    staged_file(write_fs_i& fs, const std::string& target);
    // Discards the temporary file unless it was committed.
    ~staged_file();
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    // Creates the temporary file beside the target. Fails with EACCES when
    // the target is read-only, or when the target's folder cannot take a
    // new file.
    [[nodiscard]] io_result open();

    // The temporary file, open for writing after a successful open() and
    // until commit() or discard().
    write_file_i& file() { return *m_file; }
    const std::string& temp_path() const { return m_temp; }
    // The file that commit() replaces (a link's target, resolved).
    const std::string& target() const { return m_target; }

    // Flushes and closes the temporary file and renames it over the target,
    // then flushes the folder (best effort: the content is in place then).
    // On a failure before the rename the temporary file is removed, the
    // target is untouched and the error is returned.
    [[nodiscard]] io_result commit();

    // Closes and removes the temporary file; the target stays as it was.
    void discard();

private:
    write_fs_i& m_fs;
    std::string m_target;
    std::string m_temp;
    std::unique_ptr<write_file_i> m_file;
};

// Writes `size` bytes as the whole content of `path` through a staged_file.
[[nodiscard]] io_result write_whole_file(write_fs_i& fs, const std::string& path, const void* bytes, std::size_t size);

// Puts an already written file `temp` in place over `target` the way
// staged_file::commit does (flush, rename over, flush the folder); on
// failure `temp` is removed.
[[nodiscard]] io_result commit_file(write_fs_i& fs, const std::string& temp, const std::string& target);

// EACCES when `path` is an existing file that is read-only for this process
// (the read-only attribute of platform/file_system.h), else success: a
// whole-file write must not replace such a file.
[[nodiscard]] io_result check_replaceable(const std::string& path);

// Creates a new empty file with a fresh hidden name ending in `suffix` in
// `folder` (O_EXCL, permission bits 0666 less the umask; the name of
// platform/temp_names.h, whose stale files in `folder` are swept first on
// the run's first write there), open into `file`, its path into `path`.
[[nodiscard]] io_result create_temp_in(write_fs_i& fs, const std::string& folder, std::unique_ptr<write_file_i>& file,
                                       std::string& path, const std::string& suffix = ".tmp");

// Copies the file `from` to a new file with a fresh hidden name ending in
// `suffix` beside it (write_fs_i::copy_into), its path into `temp`. On
// failure no file is left.
[[nodiscard]] io_result copy_beside(write_fs_i& fs, const std::string& from, const std::string& suffix,
                                    std::string& temp);

// The file that a whole-file write to `path` replaces: the file a symbolic
// link points at, else `path` itself.
std::string write_target(const std::string& path);

}  // namespace platform
