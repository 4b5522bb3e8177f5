// metadata/image.h: an encoded picture (file bytes of a JPEG, BMP, PNG, TIFF,
// GIF or WebP picture) with the format and size that the photo header
// scanner reads from its bytes. Copies share the bytes. A picture is
// complete only when it has bytes, a width, a height and a format. Values;
// copies may cross threads, the bytes are never written after construction.
#pragma once

#include "foundation/blob.h"
#include "metadata/photo_format.h"

#include <cstdint>

namespace pix {

class image {
public:
    // No picture.
    image() = default;

    // Keeps `bytes` (pass a copy to share, a moved blob to take it over) and
    // fills format, width and height by scanning them; bytes that no format
    // reads leave all three 0.
    explicit image(te::blob bytes);

    // Keeps `bytes` with the format and size given, without scanning: for
    // pictures just encoded, whose facts the encoder knows.
    image(te::blob bytes, std::uint32_t width, std::uint32_t height, format_code format)
        : m_bytes(std::move(bytes)), m_width(width), m_height(height), m_format(format)
    {
    }

    const te::blob& bytes() const { return m_bytes; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    format_code format() const { return m_format; }

    // True when bytes, width, height and format are all non-zero.
    bool is_complete() const;

    // For a photo's embedded thumbnail: the EXIF orientation (1..8) that the
    // thumbnail's own directory gives its stored pixels; 0 when it has none
    // and is turned as the photo is. Set by the photo reader.
    int own_orientation() const { return m_own_orientation; }
    void set_own_orientation(int orientation) { m_own_orientation = orientation; }

private:
    te::blob m_bytes;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    format_code m_format = format_none;
    int m_own_orientation = 0;
};

}  // namespace pix
