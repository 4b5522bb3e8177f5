// fuzz/fuzz_riff.cpp: the AVI chunk walk over arbitrary bytes.
#include "foundation/file_path.h"
#include "metadata/byte_source.h"
#include "metadata/image.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>

// Discards both the reader's result and the properties it fills, so only a crash, hang or
// sanitizer report fails an input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built anew per call, so no properties carry over between inputs.
    prop::set set;
    pix::image none;
    const te::memory_source source({data, size});
    const te::file_path no_path;
    (void)prop::media_scanner::read_avi(te::reader_input{source, no_path}, none, set);
    return 0;
}
