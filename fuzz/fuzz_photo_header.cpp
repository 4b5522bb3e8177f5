// Fuzz target: the photo header scanner over arbitrary bytes. Every block
// it records, and the start of a JPEG's coded picture, must lie inside the
// input; a picture always holds the same coded picture as itself.
#include "metadata/coded_picture.h"
#include "metadata/photo_scanner.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const prop::photo_scanner scan(bytes);
    std::vector<te::byte_block> blocks = scan.iptc;
    blocks.insert(blocks.end(), {scan.thumbnail, scan.exif, scan.xmp});
    for (const te::byte_block block : blocks) {
        if (!te::range_fits(block.offset, block.size, size))
            std::abort();
    }
    if (scan.coded_picture != 0 && scan.coded_picture >= size)
        std::abort();
    te::blob copy;
    copy.assign(data, static_cast<std::uint32_t>(size));
    const pix::image picture(copy);
    if (scan.coded_picture != 0 && !pix::same_coded_picture(picture, picture))
        std::abort();
    return 0;
}
