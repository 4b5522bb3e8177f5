// foundation/zip_file.h: packs whole files into a new zip archive (the crash
// report's dump, e-mail attachments). Entries are deflated at level 9, their
// names flagged as UTF-8 (general-purpose bit 11) and dated with the source's
// last-write time as a DOS time in local time (two-second steps), as archive
// tools expect. Sources are streamed in 64 KiB chunks.
//
// The archive is written through a write_fs_i under a hidden temporary name
// beside the target, flushed, and put in place by close() (or the
// destructor) only when every entry that was begun was also completed: a
// source that fails while it is being read, a write, flush or rename error
// or a cancel leaves the target as it was and no temporary file behind. A source that cannot be opened at all is refused before its entry is
// begun and leaves the archive usable. One thread at a time.
#pragma once

#include "foundation/file_path.h"
#include "foundation/status.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class file_handle;
}

namespace te {

struct zip_output;  // the temporary file and minizip's stream over it

class zip_file {
public:
    // Starts a new archive that will replace `target` when closed, written
    // through `fs` (which must outlive this object); is_open() is false when
    // it could not be started.
    explicit zip_file(const file_path& target, platform::write_fs_i& fs = platform::system_write_fs());

    // Closes as close() does, ignoring its result.
    virtual ~zip_file();

    zip_file(const zip_file&) = delete;
    zip_file& operator=(const zip_file&) = delete;

    bool is_open() const { return m_zip != nullptr; }

    // Adds the file `source` under `entry_name` (UTF-8, '/' between folders),
    // reporting its progress in KiB to `status` and stopping when it asks.
    // A failure naming the entry and its cause when no archive is open (the
    // error that stopped its start, else EBADF), the source cannot be opened
    // or is a folder (its errno value; the archive stays usable), or
    // reading (its errno value; EIO for a source shorter than it was),
    // writing (the write-path error) or a cancel (ECANCELED) broke the entry
    // (the archive is then dropped at close).
    [[nodiscard]] platform::result<void> add_file(const file_path& source, const std::string& entry_name,
                                                  status_i& status);

    // The same under the source's own name, without its folder.
    [[nodiscard]] platform::result<void> add_file(const file_path& source, status_i& status);

    // Writes the central directory and puts the archive in place. A
    // failure, with the target untouched and the temporary file removed,
    // when no archive was open (the error that stopped its start, else
    // EBADF), an entry was broken (EIO), or writing, flushing or the rename
    // failed (the first write-path error of this archive). Closing twice
    // fails the second time.
    [[nodiscard]] platform::io_result close();

private:
    // Streams `file`, `size` bytes when it was examined, into the open
    // entry; the cause when it cannot be read to its end, a write fails or
    // `status` cancels.
    [[nodiscard]] platform::result<void> copy_into_entry(platform::file_handle& file, std::uint64_t size,
                                                         status_i& status);

    // Marks the archive broken (an entry was begun and not completed) and
    // returns `why`, the entry's failure.
    platform::result<void> broken(platform::result<void> why);

    void* m_zip = nullptr;  // minizip's zipFile
    std::unique_ptr<zip_output> m_output;
    int m_error = 0;  // the errno value of the first write-path failure, 0 for none
    bool m_broken = false;  // an entry was begun and not completed
};

}  // namespace te
