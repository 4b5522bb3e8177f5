// fuzz/fuzz_id3.cpp: the ID3 reader (tag frames, ID3v1 block, MPEG frame
// header) over arbitrary bytes.
#include "metadata/image.h"
#include "foundation/file_path.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pix::image cover;
    prop::set set;
    const te::memory_source source({data, size});
    const te::file_path no_path;
    (void)prop::media_scanner::read_mp3(te::reader_input{source, no_path}, cover, set);
    if (size > 0)
        prop::media_scanner::frame_text(te::fourcc("COMM"), data, size);
    return 0;
}
