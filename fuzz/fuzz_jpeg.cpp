// Fuzz target: the JPEG header and decode path over arbitrary bytes, as a
// thumbnail and, for small pictures, at full size; then the lossless turn
// of the same bytes (moved blocks or a changed orientation tag), their
// Huffman optimisation and the quality read from their tables. Failures must be clean: no read past the input, no
// exception other than jpeg_exception out of the transform.
#include "media/codecs.h"
#include "media/jpeg_exception.h"
#include "media/jpeg_lossless.h"
#include "media/jpeg_transform.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pix::codecs set;  // one set reused, as a worker does
    const pix::const_buffer bytes(data, size);
    if (const auto thumb = set.decode_jpeg_to_surface(bytes, {256, 256}); thumb && (thumb->width <= 0 || thumb->height <= 0))
        std::abort();
    if (size < 4096)
        (void)set.decode_jpeg_to_surface(bytes, {0, 0});

    te::blob copy;
    copy.assign(data, static_cast<std::uint32_t>(size));
    try {
        const pix::image turned = pix::oriented_jpeg(pix::image(copy), pix::jpeg_transform_code::rotate_90);
        if (turned.bytes().size() == 0)
            std::abort();
    } catch (const pix::jpeg_exception&) {
    }
    try {
        if (pix::optimized_jpeg(std::span(data, size)).size() == 0)
            std::abort();
    } catch (const pix::jpeg_exception&) {
    }
    const int quality = pix::estimated_jpeg_quality(std::span(data, size));
    if (quality < 0 || quality > 100)
        std::abort();
    return 0;
}
