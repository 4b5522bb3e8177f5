// metadata/image.cpp: encoded pictures and their scanned format and size.
#include "metadata/image.h"

#include "metadata/photo_scanner.h"

namespace pix {

image::image(te::blob bytes) : m_bytes(std::move(bytes))
{
    const prop::photo_scanner scan(std::span<const std::uint8_t>(m_bytes.data(), m_bytes.size()));
    m_format = scan.type;
    m_width = scan.width;
    m_height = scan.height;
}

bool image::is_complete() const
{
    return m_bytes.size() != 0 && m_width != 0 && m_height != 0 && m_format != format_none;
}

}  // namespace pix
