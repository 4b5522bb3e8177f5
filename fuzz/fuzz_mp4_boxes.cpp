// fuzz/fuzz_mp4_boxes.cpp: the MP4 top-level walk and the in-memory box tree
// walk over arbitrary bytes.
#include "metadata/byte_source.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pix::image cover;
    prop::set set;
    media_scanner::read_mp4(te::memory_source({data, size}), cover, set);

    // The same bytes as the payload of a "moov" box, as the file walk hands it.
    media_scanner::box_path path{};
    path[0] = 0x6D6F6F76;  // "moov"
    prop::set tree;
    media_scanner::parse_atoms(tree, cover, {data, size}, path, 1);
    return 0;
}
