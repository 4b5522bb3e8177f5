// foundation/mem_map_file.cpp: whole-file shared mappings.
#include "foundation/mem_map_file.h"

#include <limits>

namespace te {

mem_map_file::~mem_map_file()
{
    platform::file_handle::unmap(m_view, m_size);
}

bool mem_map_file::open(const file_path& path)
{
    // One object maps one file: a second mapping would overwrite the address the destructor has to
    // unmap.
    if (m_view)
        return false;
    m_file = m_read_only ? platform::file_handle::open_read(path.str(), /*sequential=*/false)
                         : platform::file_handle::open_read_write(path.str(), /*exclusive=*/false);
    const std::int64_t size = m_file.is_open() ? m_file.size() : -1;
    // The -1 of a failed open ends here too; the upper bound keeps the cast to 32 bits below
    // lossless.
    if (size <= 0 || size > std::numeric_limits<std::uint32_t>::max())
        return false;
    m_view = static_cast<std::uint8_t*>(m_file.map(static_cast<std::size_t>(size), !m_read_only));
    if (!m_view)
        return false;
    m_size = static_cast<std::uint32_t>(size);
    return true;
}

}  // namespace te
