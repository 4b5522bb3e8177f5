// metadata/photoshop_resources.cpp: the walk over "8BIM" image resources.
#include "metadata/photoshop_resources.h"

#include <algorithm>
#include <cstring>

namespace te {

// Each round reads one header at `at`, checks every field against the span before using it, hands
// the data to `visit` and moves `at` past it. The data passed on is a view into `bytes`, so it
// lives only as long as they do.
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
    // Twelve bytes is the smallest resource: signature 4, id 2, empty name 2, size 4. The
    // subtraction cannot wrap, because a round that moves `at` past the end returns.
    while (bytes.size() - at >= 12 && std::memcmp(bytes.data() + at, "8BIM", 4) == 0) {
        const auto id = static_cast<std::uint16_t>(be(at + 4, 2));
        // The length byte counts towards the even total: an empty name takes 2 bytes, a name of 3
        // takes 4, a name of 4 takes 6.
        const std::size_t name_bytes = (1u + bytes[at + 6] + 1u) & ~std::size_t{1};  // Pascal text, even
        const std::size_t size_at = at + 6 + name_bytes;
        // The twelve bytes checked above cover an empty name only; a longer one can push the size
        // field past the end.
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
        // Odd data that ends the span without its pad byte puts `at` one past the end. That
        // resource has been visited already; returning here keeps the loop's subtraction from
        // wrapping.
        if (at > bytes.size())
            return;
    }
}

std::optional<std::vector<photoshop_resource>> photoshop_resource_list(std::span<const std::uint8_t> irb)
{
    std::vector<photoshop_resource> found;
    std::size_t at = 0;
    while (at < irb.size()) {
        if (irb.size() - at < 12 || std::memcmp(irb.data() + at, "8BIM", 4) != 0) {
            // Bytes that begin no resource are accepted only when all of them up to the end are
            // zero; otherwise the whole list is refused, including the resources already found.
            if (std::all_of(irb.begin() + static_cast<std::ptrdiff_t>(at), irb.end(), [](std::uint8_t b) { return b == 0; }))
                break;
            return std::nullopt;
        }
        const auto id = static_cast<std::uint16_t>(irb[at + 4] << 8 | irb[at + 5]);
        const std::size_t size_at = at + 6 + ((1u + irb[at + 6] + 1u) & ~std::size_t{1});
        // `size_at` is compared first so that the subtraction after it cannot wrap.
        if (size_at > irb.size() || irb.size() - size_at < 4)
            return std::nullopt;
        const std::uint64_t size = std::uint64_t{irb[size_at]} << 24 | std::uint64_t{irb[size_at + 1]} << 16
                                   | std::uint64_t{irb[size_at + 2]} << 8 | irb[size_at + 3];
        const std::size_t data_at = size_at + 4;
        if (size > irb.size() - data_at)
            return std::nullopt;
        std::size_t end = data_at + static_cast<std::size_t>(size);
        // Only a zero byte is taken as the pad. Any other byte stays for the next round, which
        // must find "8BIM" there or refuse the list.
        if (size % 2 == 1 && end < irb.size() && irb[end] == 0)
            ++end;  // the pad byte, which some writers leave out
        // `whole` ends where the next resource begins, so the entries adjoin without gaps. Both
        // spans view `irb`, which must outlive the list.
        found.push_back({id, irb.subspan(at, end - at), irb.subspan(data_at, static_cast<std::size_t>(size))});
        at = end;
    }
    return found;
}

}  // namespace te
