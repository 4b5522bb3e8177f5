// Fuzz target: the photo header scanner over arbitrary bytes. Every block
// it records must lie inside the input.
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
    return 0;
}
