// Fuzz target: camera raw files through LibRaw: properties (from bytes in
// memory and from a byte source read in blocks) and the thumbnail from the
// embedded preview (LibRaw's parsers, our preview
// handling and the JPEG decoder behind it). A thumbnail must fit its box.
#include "media/codecs.h"
#include "media/raw_reader.h"

#include "metadata/byte_source.h"
#include "metadata/property_set.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pix::codecs set;
    const pix::const_buffer bytes(data, size);
    prop::set properties;
    (void)pix::raw::read_properties(bytes, properties);
    prop::set from_source;
    (void)pix::raw::read_properties(te::memory_source({data, size}), from_source);
    const auto thumbnail = set.raw_thumbnail(bytes, properties, {64, 64});
    if (thumbnail && (thumbnail->width > 64 || thumbnail->height > 64))
        std::abort();
    return 0;
}
