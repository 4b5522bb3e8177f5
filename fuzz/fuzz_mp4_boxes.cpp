// fuzz/fuzz_mp4_boxes.cpp: the MP4 top-level walk over arbitrary bytes, and
// the box tree walk over the same bytes as the payload of a "moov" box.
#include "foundation/file_path.h"
#include "metadata/byte_source.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pix::image cover;
    prop::set set;
    const te::file_path no_path;
    const te::memory_source file({data, size});
    (void)prop::media_scanner::read_mp4(te::reader_input{file, no_path}, cover, set);

    const auto box_size = static_cast<std::uint32_t>(size + 8);
    std::vector<std::uint8_t> moov = {std::uint8_t(box_size >> 24), std::uint8_t(box_size >> 16),
                                      std::uint8_t(box_size >> 8), std::uint8_t(box_size), 'm', 'o', 'o', 'v'};
    moov.insert(moov.end(), data, data + size);
    prop::set tree;
    const te::memory_source wrapped(moov);
    (void)prop::media_scanner::read_mp4(te::reader_input{wrapped, no_path}, cover, tree);
    return 0;
}
