// Fuzz target: the metadata segments of a source JPEG carried into a new
// JPEG (segment walk, EXIF orientation and size patch, thumbnail drop) over
// arbitrary source bytes. Every length and offset comes from the input; no
// read or write may leave it, and the result must still start as a JPEG.
#include "media/jpeg_metadata.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const te::blob encoded = [] {
        // The smallest shape of what the encoder writes: start marker, JFIF
        // segment, end marker.
        const std::uint8_t bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0,
                                      0,    1,    0,    1,    0,    0,    0xFF, 0xD9};
        te::blob b;
        b.assign(bytes, sizeof bytes);
        return b;
    }();
    const std::span<const std::uint8_t> source(data, size);
    const auto segments = pix::find_metadata_segments(source);
    if (segments.exif.size() > size)
        std::abort();
    const te::blob out = pix::with_source_metadata(encoded, source, 640, 480);
    if (out.size() < encoded.size() || out.data()[0] != 0xFF || out.data()[1] != 0xD8)
        std::abort();
    return 0;
}
