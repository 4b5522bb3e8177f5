// Fuzz target: the JPEG header and decode path over arbitrary bytes, as a
// thumbnail and, for small pictures, at full size; the same bytes as a
// stored thumbnail (its orientation segment read, decoded turned as shown,
// its signature) and marked to be shown turned; then the lossless turn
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
    const pix::image stored(copy);
    if (stored.orientation() < 1 || stored.orientation() > 8)
        std::abort();
    const pix::surface shown = set.decode_surface_from_image(stored, {256, 256});
    if (shown.is_valid() && (shown.width > 256 || shown.height > 256))
        std::abort();
    (void)set.image_signature(stored);
    const pix::image marked = pix::image::shown_as(stored, 6);
    const std::uint32_t stored_height = stored.orientation() >= 5 ? stored.width() : stored.height();
    if (stored.is_complete() && stored.format() == pix::format_jpeg
        && (pix::image(marked.bytes()).orientation() != 6 || marked.width() != stored_height))
        std::abort();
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
