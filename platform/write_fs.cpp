// platform/write_fs.cpp: the operations made of the write path's calls
// (copy, move across file systems), so that an injected failure shows in
// them as in every other writer.
#include "platform/write_fs.h"

#include "platform/file_handle.h"
#include "platform/file_system.h"
#include "platform/staged_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t copy_chunk = 65536;

// Stops at the first failure and leaves what was written so far; copy_into removes the partial
// file.
io_result copy_contents(file_handle& from, write_file_i& to)
{
    std::vector<char> buffer(copy_chunk);
    for (;;) {
        const result<std::size_t> got = from.read(buffer.data(), buffer.size());
        if (!got)
            return got.error();
        if (*got == 0)
            return io_result::success();
        if (const io_result written = to.write(buffer.data(), *got); !written)
            return written;
    }
}

bool is_regular_file(const std::string& path, int& error)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    // Folders, links and other special entries get EXDEV, so move_no_replace reports them as the
    // plain rename would. lstat keeps a link from passing for its target.
    error = S_ISREG(st.st_mode) ? 0 : EXDEV;
    return error == 0;
}

}  // namespace

std::string io_result::text() const
{
    return last_error_text(error);
}

io_result write_fs_i::copy_into(const std::string& from, write_file_i& copy, const std::string& path)
{
    result<file_handle> source = file_handle::open_read(from, /*sequential=*/true);
    io_result r = source.error();
    if (r)
        r = copy_contents(*source, copy);
    // Times are set after the content, as writing would change them again, and before the sync.
    if (r)
        r = copy.take_attributes_of(from, /*with_times=*/true);
    if (r)
        r = copy.sync();
    if (r)
        r = copy.close();
    // Runs whichever step failed, since a second close does no harm. The cleanup results are
    // dropped so that `r` keeps the first error.
    if (!r) {
        (void)copy.close();
        (void)unlink(path);
    }
    return r;
}

io_result write_fs_i::copy(const std::string& from, const std::string& to)
{
    std::unique_ptr<write_file_i> copy;
    // Mode 0600 keeps other users out until the source's permissions are taken over. When creation
    // fails, `to` is not removed, as it may be an existing file.
    if (const io_result created = create_new(to, 0600, copy); !created)
        return created;
    return copy_into(from, *copy, to);
}

io_result write_fs_i::move_no_replace(const std::string& from, const std::string& to)
{
    const io_result renamed = rename_no_replace(from, to);
    if (renamed.error != EXDEV)
        return renamed;
    int error = 0;
    if (!is_regular_file(from, error))
        return {error};
    // Copy beside the target under a fresh name, then put it in place.
    std::unique_ptr<write_file_i> copy;
    std::string temp;
    // The temporary file lies in the target's folder, so the rename below stays within one file
    // system.
    if (const io_result r = create_temp_in(*this, folder_of(to), copy, temp); !r)
        return r;
    if (const io_result r = copy_into(from, *copy, temp); !r)
        return r;
    if (const io_result r = rename_no_replace(temp, to); !r) {
        (void)unlink(temp);
        return r;
    }
    // The original goes last, so a failure before this point leaves it untouched.
    if (const io_result r = unlink(from); !r) {
        (void)unlink(to);
        return r;
    }
    (void)sync_folder(folder_of(to));
    return io_result::success();
}

}  // namespace platform
