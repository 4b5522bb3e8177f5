// fuzz/fuzz_riff.cpp: the AVI chunk walk over arbitrary bytes.
#include "metadata/byte_source.h"
#include "metadata/media_scanner.h"
#include "metadata/property_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prop::set set;
    media_scanner::read_avi(te::memory_source({data, size}), set);
    return 0;
}
