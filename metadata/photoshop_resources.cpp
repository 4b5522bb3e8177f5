// metadata/photoshop_resources.cpp: the walk over "8BIM" image resources.
#include "metadata/photoshop_resources.h"

#include <cstring>

namespace te {

void for_each_photoshop_resource(std::span<const std::uint8_t> bytes,
                                 const std::function<void(std::uint16_t, std::span<const std::uint8_t>)>& visit)
{
    const auto be = [&](std::size_t at, int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = v << 8 | bytes[at + static_cast<std::size_t>(i)];
        return v;
    };
    std::size_t at = 0;
    while (bytes.size() - at >= 12 && std::memcmp(bytes.data() + at, "8BIM", 4) == 0) {
        const auto id = static_cast<std::uint16_t>(be(at + 4, 2));
        const std::size_t name_bytes = (1u + bytes[at + 6] + 1u) & ~std::size_t{1};  // Pascal text, even
        const std::size_t size_at = at + 6 + name_bytes;
        if (size_at + 4 > bytes.size())
            return;
        const std::uint64_t size = be(size_at, 4);
        const std::size_t data_at = size_at + 4;
        if (size > bytes.size() - data_at)
            return;
        visit(id, bytes.subspan(data_at, static_cast<std::size_t>(size)));
        // Data is padded to an even length; a writer that split the
        // resources over APP13 segments may have left the pad byte out, so
        // the next resource starts right after the data when it is there.
        const std::size_t end = data_at + static_cast<std::size_t>(size);
        const bool unpadded = size % 2 == 1 && bytes.size() - end >= 4 && std::memcmp(bytes.data() + end, "8BIM", 4) == 0;
        at = unpadded ? end : data_at + static_cast<std::size_t>((size + 1) & ~std::uint64_t{1});
        if (at > bytes.size())
            return;
    }
}

}  // namespace te
