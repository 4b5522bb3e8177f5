// Fuzz target: Photoshop documents, properties and merged picture. A
// document cut short may only throw pix::psd::truncated; a decoded picture must
// have the size its properties say. A document loaded without its layers is
// never longer than the file, and decodes as the file does.
#include "media/psd_reader.h"

#include "metadata/byte_source.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pix::const_buffer bytes(data, size);
    try {
        prop::set properties;
        (void)pix::psd::read_properties(bytes, properties);
        prop::set set;
        const te::blob loaded = pix::psd::load_without_layers(te::memory_source({data, size}));
        if (loaded.size() > size)
            std::abort();
        pix::surface without_layers;
        prop::set loaded_set;
        bool loaded_decodes = false;
        try {
            if (auto decoded = pix::psd::decode(pix::const_buffer(loaded.data(), loaded.size()), loaded_set)) {
                without_layers = std::move(*decoded);
                loaded_decodes = true;
            }
        } catch (const pix::psd::truncated&) {
        }
        const auto whole = pix::psd::decode(bytes, set);
        if (!whole) {
            if (loaded_decodes)
                std::abort();
            return 0;
        }
        const pix::surface& picture = *whole;
        if (!loaded_decodes || without_layers.width != picture.width || without_layers.height != picture.height
            || without_layers.pixels.size() != picture.pixels.size()
            || !std::equal(picture.pixels.data(), picture.pixels.data() + picture.pixels.size(),
                           without_layers.pixels.data()))
            std::abort();
        const auto [width, height] = set.get_pair(prop::dimensions, {0, 0});
        if (!picture.is_valid() || picture.width != width || picture.height != height)
            std::abort();
        // A thumbnail's reduced read of the same document.
        const auto small = pix::psd::decode(bytes, set, {16, 16});
        if (!small || !small->is_valid() || small->width > width || small->height > height)
            std::abort();
    } catch (const pix::psd::truncated&) {
    }
    return 0;
}
