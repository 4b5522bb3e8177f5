// Fuzz target: the walk over a camera raw file's directories for its
// previews, and the reading of every preview it reports (the JPEG decoded
// reduced, the RGB strips copied). Every reported preview must lie in the
// input, and a thumbnail must fit its box.
#include "media/codecs.h"
#include "metadata/byte_source.h"
#include "metadata/raw_previews.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static pix::codecs set;
    const te::memory_source source({data, size});
    const auto previews = te::find_raw_previews(source);
    for (const te::raw_preview& preview : previews) {
        for (const te::byte_block& strip : preview.strips)
            if (!te::range_fits(strip.offset, strip.size, size))
                std::abort();
        const auto thumbnail = set.raw_preview_to_fit(source, preview, {64, 64});
        if (thumbnail && (thumbnail->width > 64 || thumbnail->height > 64))
            std::abort();
    }
    (void)te::choose_raw_preview(previews, 64, 64);
    return 0;
}
