// Fuzz target: Photoshop documents, properties and merged picture. A
// document cut short may only throw pix::psd::truncated; a decoded picture must
// have the size its properties say.
#include "media/psd_reader.h"

#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pix::const_buffer bytes(data, size);
    try {
        prop::set properties;
        (void)pix::psd::read_properties(bytes, properties);
        pix::surface picture;
        prop::set set;
        if (!pix::psd::decode(bytes, picture, set))
            return 0;
        const auto [width, height] = set.get_pair(prop::dimensions, {0, 0});
        if (!picture.is_valid() || picture.width != width || picture.height != height)
            std::abort();
        // A thumbnail's reduced read of the same document.
        pix::surface small;
        if (!pix::psd::decode(bytes, small, set, {16, 16}) || !small.is_valid() || small.width > width
            || small.height > height)
            std::abort();
    } catch (const pix::psd::truncated&) {
    }
    return 0;
}
