// Fuzz target: the bytes of a scanner frame turned into a picture as the
// scanner described them (grey or colour, 1, 8 or 16 bits, any line
// lengths). Nothing may read outside the bytes; a picture made has the
// described width and no more lines than the bytes hold.
#include "platform/scanner.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    platform::scan_frame frame;
    frame.colour = (data[0] & 1) != 0;
    const int depths[] = {1, 8, 16, 4};
    frame.depth = depths[(data[0] >> 1) & 3];
    frame.bytes_per_line = data[1] | (data[2] << 8);
    frame.pixels_per_line = data[3] | (data[4] << 8);
    const std::vector<unsigned char> bytes(data + 5, data + size);
    const QImage picture = platform::picture_from_scan(bytes, frame);
    if (picture.isNull())
        return 0;
    if (picture.width() != frame.pixels_per_line || frame.bytes_per_line <= 0 ||
        static_cast<std::size_t>(picture.height()) > bytes.size() / static_cast<std::size_t>(frame.bytes_per_line))
        std::abort();
    return 0;
}
