// foundation/file.cpp: chunked reads, in-place byte replacement and the
// whole-file helpers.
#include "foundation/file.h"

#include "platform/staged_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace te {
namespace {

constexpr std::uint64_t max_write = std::uint64_t{1} << 31;

// Reads at the current position until `n` bytes, the end or a failure; the
// count read.
std::size_t read_up_to(platform::file_handle& handle, std::uint8_t* into, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const std::int64_t got = handle.read(into + done, n - done);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

bool file::open_read(const file_path& path, bool sequential)
{
    m_handle = platform::file_handle::open_read(path.str(), sequential);
    return m_handle.is_open();
}

bool file::open_read_write(const file_path& path)
{
    m_handle = platform::file_handle::open_read_write(path.str(), /*exclusive=*/true);
    return m_handle.is_open();
}

std::int64_t file::size() const
{
    return m_handle.is_open() ? m_handle.size() : -1;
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
    if (!m_buffer)
        m_buffer = std::make_unique<std::uint8_t[]>(chunk_size);
    const std::int64_t got = m_handle.read(m_buffer.get(), chunk_size);
    return {m_buffer.get(), got > 0 ? static_cast<std::size_t>(got) : 0};
}

std::vector<std::uint8_t> file::read_range(std::uint64_t n)
{
    if (n >= max_range)
        return {};
    std::vector<std::uint8_t> bytes(n);
    bytes.resize(read_up_to(m_handle, bytes.data(), bytes.size()));
    return bytes;
}

bool file::write(const void* bytes, std::uint64_t n)
{
    return n < max_write && m_handle.write_all(bytes, static_cast<std::size_t>(n));
}

bool file::move_tail_up(std::uint64_t from, std::uint64_t length, std::uint64_t distance)
{
    std::vector<std::uint8_t> buffer(chunk_size);
    // From the end backwards, so that no byte is overwritten before it moved.
    for (std::uint64_t left = length; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size));
        left -= n;
        if (m_handle.read_at(buffer.data(), n, from + left) != static_cast<std::int64_t>(n)
            || !m_handle.write_all_at(buffer.data(), n, from + left + distance))
            return false;
    }
    return true;
}

bool file::move_tail_down(std::uint64_t from, std::uint64_t length, std::uint64_t distance)
{
    std::vector<std::uint8_t> buffer(chunk_size);
    // From the start forwards, for the same reason.
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, chunk_size));
        if (m_handle.read_at(buffer.data(), n, from + done) != static_cast<std::int64_t>(n)
            || !m_handle.write_all_at(buffer.data(), n, from + done - distance))
            return false;
        done += n;
    }
    return true;
}

bool file::insert_bytes(const void* bytes, std::uint64_t new_length, std::uint64_t position, std::uint64_t old_length)
{
    const std::int64_t size = this->size();
    if (size < 0 || new_length >= max_write || old_length >= max_write || position > static_cast<std::uint64_t>(size)
        || old_length > static_cast<std::uint64_t>(size) - position)
        return false;
    const std::uint64_t tail_start = position + old_length;
    const std::uint64_t tail = static_cast<std::uint64_t>(size) - tail_start;
    if (new_length > old_length && !move_tail_up(tail_start, tail, new_length - old_length))
        return false;
    if (new_length < old_length) {
        const std::uint64_t shrink = old_length - new_length;
        if (!move_tail_down(tail_start, tail, shrink) || !m_handle.truncate(static_cast<std::uint64_t>(size) - shrink))
            return false;
    }
    return m_handle.seek(position) && m_handle.write_all(bytes, static_cast<std::size_t>(new_length));
}

blob load_file(const file_path& path)
{
    file source;
    if (!source.open_read(path, /*sequential=*/true))
        return {};
    const std::int64_t size = source.size();
    if (size <= 0 || size > std::numeric_limits<std::int32_t>::max())
        return {};
    return source.read(static_cast<std::int32_t>(size));
}

bool save_file(const file_path& path, const blob& bytes, platform::write_fs_i& fs)
{
    return platform::write_whole_file(fs, path.str(), bytes.data(), bytes.size()).ok();
}

}  // namespace te
