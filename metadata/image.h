// metadata/image.h: an encoded picture (file bytes of a JPEG, BMP, PNG, TIFF,
// GIF or WebP picture) with the format and size that the photo header
// scanner reads from its bytes. Copies share the bytes. A picture is
// complete only when it has bytes, a width, a height and a format. Values;
// copies may cross threads, the bytes are never written after construction.
//
// A JPEG may be shown turned: a photo's embedded thumbnail is kept as the
// camera stored it, with the orientation that shows it upright, so that
// reading a portrait photo encodes nothing. The orientation travels in the
// bytes, in an APP15 segment right after the start of image:
//   FF EF 00 0D "TsvOrient" 00 <orientation 2..8>
// so the thumbnail cache, which keeps the bytes alone, reads it back. Any
// other picture (and a segment of another length, name or value) is shown
// as stored. Decoders skip the segment; the codecs turn what they decode.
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
    // reads leave all three 0. A JPEG's orientation segment (see above) sets
    // orientation(), and width and height are then as shown.
    explicit image(te::blob bytes);

    // Keeps `bytes` with the format and size given, without scanning: for
    // pictures just encoded, whose facts the encoder knows.
    image(te::blob bytes, std::uint32_t width, std::uint32_t height, format_code format)
        : m_bytes(std::move(bytes)), m_width(width), m_height(height), m_format(format)
    {
    }

    // `stored` (a complete JPEG) shown turned by EXIF `orientation`: the same
    // picture data after an orientation segment (replacing one it had), the
    // size as shown. Orientations outside 2..8, and pictures of other
    // formats or incomplete ones, come back as they are.
    [[nodiscard]] static image shown_as(const image& stored, int orientation);

    const te::blob& bytes() const { return m_bytes; }
    // The size as shown (the stored one with its sides exchanged for a
    // sideways orientation).
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    format_code format() const { return m_format; }

    // The EXIF orientation (1..8) that shows the stored pixels upright: 1
    // unless the bytes carry an orientation segment.
    int orientation() const { return m_orientation; }

    // True when bytes, width, height and format are all non-zero.
    bool is_complete() const;

    // For a photo's embedded thumbnail: true when the photo's EXIF cannot
    // say how its stored pixels are turned (IFD0 and IFD1 give different
    // Orientations, or it is stored landscape beside a photo stored
    // portrait, or the other way round), so that it is not to be shown
    // turned as the photo is. Set by the photo reader.
    bool is_doubtful() const { return m_doubtful; }
    void set_doubtful(bool doubtful) { m_doubtful = doubtful; }

private:
    te::blob m_bytes;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    format_code m_format = format_none;
    bool m_doubtful = false;
    int m_orientation = 1;
};

}  // namespace pix
