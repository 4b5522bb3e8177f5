// Fuzz target: the EXIF walk with every entry accessor, then both in-place
// patches on a copy of the input.
#include "foundation/text.h"
#include "metadata/exif_visitor.h"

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
    return 0;
}
