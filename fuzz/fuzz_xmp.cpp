// Fuzz target: the XMP reader over arbitrary bytes (it must never throw out
// of prop::xmp_io::parse).
#include "metadata/property_set.h"
#include "metadata/xmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prop::set set;
    prop::xmp_io::parse(std::span<const std::uint8_t>(data, size), set);
    return 0;
}
