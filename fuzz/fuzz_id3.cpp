// fuzz/fuzz_id3.cpp: the ID3 reader (tag frames, ID3v1 block, MPEG frame
// header) over arbitrary bytes.
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pix::image cover;
    prop::set set;
    media_scanner::parse_id3(data, size, cover, set);
    if (size > 0)
        media_scanner::frame_text(te::fourcc("COMM"), data, size);
    return 0;
}
