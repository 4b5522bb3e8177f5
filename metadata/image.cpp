// metadata/image.cpp: encoded pictures, their scanned format and size, and
// the orientation segment of a JPEG shown turned.
#include "metadata/image.h"

#include "metadata/photo_scanner.h"

#include <array>
#include <cstring>
#include <utility>

namespace pix {

namespace {

// The orientation segment's bytes before its value: APP15, its length
// (itself, the name and the value: 13), the name with its ending zero.
constexpr std::array<std::uint8_t, 14> fixed_part()
{
    return {0xFF, 0xEF, 0x00, 0x0D, 'T', 's', 'v', 'O', 'r', 'i', 'e', 'n', 't', 0};
}

constexpr std::size_t soi_size = 2;
constexpr std::size_t marker_size = fixed_part().size() + 1;

// The orientation (2..8) that `bytes` (a JPEG) carry in a segment right
// after their start of image; 1 when they carry none or an unknown value.
int segment_orientation(const te::blob& bytes)
{
    constexpr auto fixed = fixed_part();
    if (bytes.size() < soi_size + marker_size
        || std::memcmp(bytes.data() + soi_size, fixed.data(), fixed.size()) != 0)
        return 1;
    const int value = bytes.data()[soi_size + fixed.size()];
    return value >= 2 && value <= 8 ? value : 1;
}

}  // namespace

image::image(te::blob bytes) : m_bytes(std::move(bytes))
{
    const prop::photo_scanner scan(std::span<const std::uint8_t>(m_bytes.data(), m_bytes.size()));
    m_format = scan.type;
    m_width = scan.width;
    m_height = scan.height;
    if (m_format != format_jpeg)
        return;
    m_orientation = segment_orientation(m_bytes);
    if (m_orientation >= 5)
        std::swap(m_width, m_height);
}

image image::shown_as(const image& stored, int orientation)
{
    if (orientation < 2 || orientation > 8 || stored.format() != format_jpeg || !stored.is_complete())
        return stored;
    const te::blob& from = stored.bytes();
    const std::size_t skipped = stored.orientation() != 1 ? marker_size : 0;
    const std::size_t rest = from.size() - soi_size - skipped;
    te::blob bytes;
    bytes.resize(static_cast<std::uint32_t>(soi_size + marker_size + rest));
    constexpr auto fixed = fixed_part();
    std::memcpy(bytes.data(), from.data(), soi_size);
    std::memcpy(bytes.data() + soi_size, fixed.data(), fixed.size());
    bytes.data()[soi_size + fixed.size()] = static_cast<std::uint8_t>(orientation);
    std::memcpy(bytes.data() + soi_size + marker_size, from.data() + soi_size + skipped, rest);
    const bool was_sideways = stored.orientation() >= 5;
    const std::uint32_t stored_width = was_sideways ? stored.height() : stored.width();
    const std::uint32_t stored_height = was_sideways ? stored.width() : stored.height();
    image shown(std::move(bytes), stored_width, stored_height, format_jpeg);
    shown.m_orientation = orientation;
    if (orientation >= 5)
        std::swap(shown.m_width, shown.m_height);
    return shown;
}

bool image::is_complete() const
{
    return m_bytes.size() != 0 && m_width != 0 && m_height != 0 && m_format != format_none;
}

}  // namespace pix
