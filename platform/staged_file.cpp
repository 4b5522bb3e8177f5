// platform/staged_file.cpp: temporary file beside the target, flush, rename.
#include "platform/staged_file.h"

#include "platform/file_system.h"
#include "platform/temp_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// Bounds the search for a free name in create_temp_in.
constexpr int temp_name_attempts = 100;

// Flushes, closes and renames `file` (written at `temp`) over `target`;
// removes `temp` when it did not get there.
io_result put_in_place(write_fs_i& fs, write_file_i& file, const std::string& temp, const std::string& target)
{
    // rename needs write permission on the folder, not on the file it replaces, so a target that
    // became read-only since open() has to be caught here. Each later step runs only while r is
    // good, so r keeps the first error.
    io_result r = check_replaceable(target);
    if (r)
        r = file.sync();
    // The flush must come before the rename; otherwise a crash could leave the target's name on
    // content that never reached the disk.
    if (r)
        r = file.close();
    if (r)
        r = fs.rename_over(temp, target);
    if (!r) {
        (void)file.close();
        (void)fs.unlink(temp);
        return r;
    }
    // The new content is in place and flushed; a folder that cannot be
    // flushed (some file systems refuse) does not undo that.
    (void)fs.sync_folder(folder_of(target));
    return io_result::success();
}

}  // namespace

std::string write_target(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and never report one.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    // Follows a whole chain of links. With a null buffer realpath allocates the result, hence the
    // free below. It fails for a link that points nowhere, and then the link's own path is the
    // target.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

io_result check_replaceable(const std::string& path)
{
    const auto info = file_attributes_ex(path);
    if (!info)
        return io_result::success();  // nothing there to replace
    return (info->attributes & attribute_read_only) != 0 ? io_result{EACCES} : io_result::success();
}

io_result create_temp_in(write_fs_i& fs, const std::string& folder, std::unique_ptr<write_file_i>& file,
                         std::string& path, const std::string& suffix)
{
    sweep_stale_temps_once(fs, folder);
    // Shared by every call and thread in the process, so no two calls here draw the same number.
    static std::atomic<std::uint64_t> counter{0};
    // Starting with EEXIST lets the loop run the first time. A taken name moves on to the next
    // number, another error such as EACCES ends the loop at once, and after 100 taken names EEXIST
    // is returned.
    io_result r{EEXIST};
    for (int attempt = 0; attempt < temp_name_attempts && r.error == EEXIST; ++attempt) {
        path = folder + "/" + temp_name(++counter, suffix);
        r = fs.create_new(path, 0666, file);
    }
    return r;
}

staged_file::staged_file(write_fs_i& fs, const std::string& target) : m_fs(fs), m_target(write_target(target)) {}

staged_file::~staged_file()
{
    discard();
}

io_result staged_file::open()
{
    discard();
    if (const io_result r = check_replaceable(m_target); !r)
        return r;
    // The temporary file goes into the target's own folder because rename cannot cross file
    // systems.
    if (const io_result r = create_temp_in(m_fs, folder_of(m_target), m_file, m_temp); !r)
        return r;
    // Times are left out, since new content should carry the time it was written.
    if (const io_result r = m_file->take_attributes_of(m_target, /*with_times=*/false); !r) {
        discard();
        return r;
    }
    return io_result::success();
}

io_result staged_file::commit()
{
    if (!m_file)
        return {EBADF};
    const io_result r = put_in_place(m_fs, *m_file, m_temp, m_target);
    // put_in_place has already closed the file and renamed or removed it, so the destructor must
    // find nothing left to discard.
    m_file.reset();
    m_temp.clear();
    return r;
}

void staged_file::discard()
{
    // m_file, not m_temp, tells whether there is a file to remove: a failed create_temp_in leaves
    // the last name it tried in m_temp.
    if (!m_file)
        return;
    (void)m_file->close();
    m_file.reset();
    (void)m_fs.unlink(m_temp);
    m_temp.clear();
}

io_result write_whole_file(write_fs_i& fs, const std::string& path, const void* bytes, std::size_t size)
{
    staged_file staged(fs, path);
    if (const io_result r = staged.open(); !r)
        return r;
    // On an early return the destructor of `staged` removes the temporary file.
    if (const io_result r = staged.file().write(bytes, size); !r)
        return r;
    return staged.commit();
}

io_result copy_beside(write_fs_i& fs, const std::string& from, const std::string& suffix, std::string& temp)
{
    std::unique_ptr<write_file_i> file;
    if (const io_result r = create_temp_in(fs, folder_of(from), file, temp, suffix); !r)
        return r;
    const io_result copied = fs.copy_into(from, *file, temp);
    if (!copied)
        temp.clear();
    return copied;
}

io_result commit_file(write_fs_i& fs, const std::string& temp, const std::string& target)
{
    std::unique_ptr<write_file_i> file;
    // The file is opened again only to give put_in_place something to flush and close.
    if (const io_result r = fs.open_existing(temp, file); !r) {
        (void)fs.unlink(temp);
        return r;
    }
    return put_in_place(fs, *file, temp, write_target(target));
}

}  // namespace platform
