// metadata/file_source.cpp: positioned, cached reads of a file.
#include "metadata/file_source.h"

#include <algorithm>
#include <cstring>

namespace te {
namespace {

// A read outside the cached window reads at least this much from its
// offset: a JPEG's segment headers and a TIFF's directories come a few at a
// time, and an EXIF block with a small thumbnail fits in one window, while
// a cold file gives up only the pages read (the file is opened for random
// access, without read-ahead).
constexpr std::uint64_t window_size = 16 * 1024;
// A larger read is cached with this much more after it, for the headers
// that follow a block (the frame header after an EXIF block of 50 KB).
constexpr std::uint64_t window_tail = 4 * 1024;
// Reads larger than this go straight to the caller's buffer.
constexpr std::uint64_t max_window = 1024 * 1024;

}  // namespace

file_source::file_source(const std::string& path)
{
    platform::result<platform::file_handle> opened = platform::file_handle::open_read(path, /*sequential=*/false);
    if (!opened)
        return;
    m_file = std::move(*opened);
    const platform::result<std::uint64_t> size = m_file.size();
    m_size = size ? *size : 0;
}

bool file_source::read_direct(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    const platform::result<std::size_t> got = m_file.read_at(out.data(), out.size(), offset);
    return got && *got == out.size();
}

bool file_source::read(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (!range_fits(offset, out.size(), m_size))
        return false;
    if (out.empty())
        return true;
    if (out.size() > max_window)
        return read_direct(offset, out);
    const bool cached = offset >= m_window_offset && range_fits(offset - m_window_offset, out.size(), m_window.size());
    if (!cached) {
        const std::uint64_t wanted = out.size() > window_size ? out.size() + window_tail : window_size;
        m_window.resize(static_cast<std::size_t>(std::min(wanted, m_size - offset)));
        m_window_offset = offset;
        if (!read_direct(offset, m_window)) {
            m_window.clear();
            return false;
        }
    }
    std::memcpy(out.data(), m_window.data() + (offset - m_window_offset), out.size());
    return true;
}

}  // namespace te
