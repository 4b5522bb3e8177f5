// Fuzz target: the EXIF walk with every entry accessor, both in-place
// patches on a copy of the input, the Orientation entries read and
// written (a write's result must read back what was written), and the
// embedded thumbnail replaced (the result must name the new picture).
#include "foundation/text.h"
#include "metadata/exif_orientation.h"
#include "metadata/exif_thumbnail.h"
#include "metadata/exif_visitor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    prop::exif::visit(bytes, [](prop::exif::exif_dir_entry& e) {
        const std::string text = e.get_text();
        if (!str::is_valid_utf8(text.data(), text.size()))
            std::abort();
        (void)e.get_rational(0);
        (void)e.get_short(25);
        (void)e.data(4096);
    });
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    (void)prop::exif::patch_rating(copy, 3);
    (void)prop::exif::patch_orientation_and_size(copy, 640, 480);

    (void)prop::exif::read_orientations(bytes);
    for (const auto which : {prop::exif::orientation_of::photo, prop::exif::orientation_of::thumbnail}) {
        const auto written = prop::exif::with_orientation(bytes, which, 7, 65527);
        if (!written)
            continue;
        const auto read = prop::exif::read_orientations(*written);
        if ((which == prop::exif::orientation_of::photo ? read.photo : read.thumbnail) != 7
            || written->size() > std::max<std::size_t>(65527, size))
            std::abort();
    }
    const std::vector<std::uint8_t> picture(size % 200 + 1, 0xCD);
    if (const auto replaced = prop::exif::with_thumbnail(bytes, picture, 65527)) {
        const auto place = prop::exif::find_thumbnail(*replaced);
        if (!place || place->size != picture.size() || replaced->size() > std::max<std::size_t>(65527, size)
            || !std::equal(picture.begin(), picture.end(), replaced->begin() + static_cast<std::ptrdiff_t>(place->offset)))
            std::abort();
    }
    return 0;
}
