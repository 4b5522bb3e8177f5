// foundation/file.cpp: chunked reads, in-place byte replacement and the
// whole-file helpers.
#include "foundation/file.h"

#include "platform/staged_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace te {
namespace {

// Carries byte reads, writes and in-place edits over a single platform handle that an open call
// has to fill first. Sequential reads and writes share the handle's current position, while the
// moves inside an edit name their offsets explicitly. Replacing a range shifts the rest of the
// file first, then adjusts the size, seeks and writes the new bytes. The whole-file loader builds
// a short-lived object on top of these calls; the saver bypasses them and hands the bytes to the
// platform layer.
constexpr std::uint64_t max_write = std::uint64_t{1} << 31;

// Reads at the current position until `n` bytes, the end or a failure; the
// count read.
std::size_t read_up_to(platform::file_handle& handle, std::uint8_t* into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const platform::result<std::size_t> got = handle.read(into + done, n - done);
        // A read may return fewer bytes than asked, so the loop goes on; zero means the end.
        // Callers can't tell a failure from the end, as both simply give a smaller count.
        if (!got || *got == 0)
            break;
        done += *got;
    }
    return done;
}

// Moves the opened handle into `handle`; the open's failure otherwise.
platform::io_result take_opened(platform::result<platform::file_handle> opened, platform::file_handle& handle)
{
    // On failure the target handle is not assigned, so it stays as it was before the call.
    if (!opened)
        return opened.error();
    handle = std::move(*opened);
    return platform::io_result::success();
}

}  // namespace

platform::io_result file::open_read(const file_path& path, bool sequential)
{
    return take_opened(platform::file_handle::open_read(path.str(), sequential), m_handle);
}

platform::io_result file::open_read_write(const file_path& path)
{
    return take_opened(platform::file_handle::open_read_write(path.str(), /*exclusive=*/true), m_handle);
}

platform::result<std::uint64_t> file::size() const
{
    if (!m_handle.is_open())
        return platform::result<std::uint64_t>::failure(EBADF);
    return m_handle.size();
}

blob file::read(std::int32_t n)
{
    blob bytes;
    if (n <= 0)
        return bytes;
    bytes.resize(static_cast<std::uint32_t>(n));
    // Only what the read did not fill is cleared: a whole-file read then
    // touches each page once.
    const std::size_t got = read_up_to(m_handle, bytes.data(), bytes.size());
    std::memset(bytes.data() + got, 0, bytes.size() - got);
    return bytes;
}

std::span<const std::uint8_t> file::read_chunk()
{
    // The buffer is kept between calls, so each call overwrites the bytes that the previous span
    // points at.
    if (!m_buffer)
        m_buffer = std::make_unique<std::uint8_t[]>(chunk_size);
    const platform::result<std::size_t> got = m_handle.read(m_buffer.get(), chunk_size);
    return {m_buffer.get(), got ? *got : 0};
}

std::vector<std::uint8_t> file::read_range(std::uint64_t n)
{
    // Tested before the vector is made, so a huge count never leads to a huge allocation.
    if (n >= max_range)
        return {};
    std::vector<std::uint8_t> bytes(n);
    bytes.resize(read_up_to(m_handle, bytes.data(), bytes.size()));
    return bytes;
}

platform::io_result file::write(const void* bytes, std::uint64_t n)
{
    if (n >= max_write)
        return {EFBIG};
    return m_handle.write_all(bytes, static_cast<std::size_t>(n));
}

platform::io_result file::move_bytes(std::uint8_t* buffer, std::size_t n, std::uint64_t from, std::uint64_t to)
{
    // Reads the whole piece into the buffer before writing, so source and target may overlap
    // within one piece.
    const platform::result<std::size_t> got = m_handle.read_at(buffer, n, from);
    if (!got)
        return got.error();
    if (*got != n)
        return {EIO};  // the file shrank under us
    return m_handle.write_all_at(buffer, n, to);
}

platform::io_result file::move_tail_up(std::uint64_t from, std::uint64_t length, std::uint64_t distance)
{
    std::vector<std::uint8_t> buffer(chunk_size);
    // From the end backwards, so that no byte is overwritten before it moved.
    for (std::uint64_t left = length; left > 0;) {
        // With from 100, length 100000 and distance 10, the first round moves 65536 bytes from
        // 34564 to 34574, the second the remaining 34464 from 100 to 110.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size));
        left -= n;
        if (const platform::io_result moved = move_bytes(buffer.data(), n, from + left, from + left + distance); !moved)
            return moved;
    }
    return platform::io_result::success();
}

platform::io_result file::move_tail_down(std::uint64_t from, std::uint64_t length, std::uint64_t distance)
{
    std::vector<std::uint8_t> buffer(chunk_size);
    // From the start forwards, for the same reason.
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, chunk_size));
        // The subtraction can't wrap: insert_bytes passes a start of position + old_length and a
        // distance of at most old_length.
        if (const platform::io_result moved = move_bytes(buffer.data(), n, from + done, from + done - distance); !moved)
            return moved;
        done += n;
    }
    return platform::io_result::success();
}

platform::io_result file::insert_bytes(const void* bytes, std::uint64_t new_length, std::uint64_t position,
                                       std::uint64_t old_length)
{
    const platform::result<std::uint64_t> size = this->size();
    if (!size)
        return size.error();
    if (new_length >= max_write || old_length >= max_write)
        return {EFBIG};
    // Compared by subtraction, since position + old_length could wrap around for a huge position
    // and pass the test.
    if (position > *size || old_length > *size - position)
        return {EINVAL};
    const std::uint64_t tail_start = position + old_length;
    const std::uint64_t tail = *size - tail_start;
    platform::io_result moved;
    // For a size of 10, position 4, old length 3 and new length 5, the 3 tail bytes move from 7 to
    // 9, which leaves 4 to 8 for the new bytes.
    if (new_length > old_length)
        moved = move_tail_up(tail_start, tail, new_length - old_length);
    if (new_length < old_length) {
        const std::uint64_t shrink = old_length - new_length;
        moved = move_tail_down(tail_start, tail, shrink);
        // Cut only once the tail has been moved down; cutting earlier would lose its last bytes.
        if (moved)
            moved = m_handle.truncate(*size - shrink);
    }
    // The final write goes to the current position, so the seek must come before it.
    if (moved)
        moved = m_handle.seek(position);
    return moved ? m_handle.write_all(bytes, static_cast<std::size_t>(new_length)) : moved;
}

blob load_file(const file_path& path)
{
    file source;
    if (!source.open_read(path, /*sequential=*/true))
        return {};
    const platform::result<std::uint64_t> size = source.size();
    // The upper limit keeps the cast to the signed count of read from overflowing.
    if (!size || *size == 0 || *size > std::uint64_t{std::numeric_limits<std::int32_t>::max()})
        return {};
    return source.read(static_cast<std::int32_t>(*size));
}

platform::io_result save_file(const file_path& path, const blob& bytes, platform::write_fs_i& fs)
{
    return platform::write_whole_file(fs, path.str(), bytes.data(), bytes.size());
}

}  // namespace te
