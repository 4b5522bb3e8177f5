// metadata/photoshop_resources.h: the image resources of Photoshop ("8BIM"
// blocks), in which a Photoshop document and a JPEG's APP13 segments keep
// their IPTC, EXIF and XMP. Pure function, any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace te {

// Image resource ids.
constexpr std::uint16_t photoshop_iptc = 0x0404;
constexpr std::uint16_t photoshop_exif = 0x0422;
constexpr std::uint16_t photoshop_xmp = 0x0424;

// Calls `visit(id, data)` for each resource of `bytes` in order: "8BIM",
// 16-bit id, Pascal name padded to even, 32-bit size, data padded to even
// (or, after odd data, the next "8BIM" right away: a missing pad byte).
// The walk ends at bytes that do not begin a resource, and at a resource
// that runs past the end (which is not visited).
void for_each_photoshop_resource(std::span<const std::uint8_t> bytes,
                                 const std::function<void(std::uint16_t, std::span<const std::uint8_t>)>& visit);

// One image resource, whole (signature, id, name, size, data and pad).
struct photoshop_resource {
    std::uint16_t id = 0;
    std::span<const std::uint8_t> whole;
    std::span<const std::uint8_t> data;
};

// Every resource of `bytes`, each whole inside them, in order (zero bytes
// after the last are padding; a pad byte left out after odd data is taken
// as missing). None when a byte that follows a resource begins none or a
// resource runs past the end: bytes a writer must not rewrite.
[[nodiscard]] std::optional<std::vector<photoshop_resource>> photoshop_resource_list(std::span<const std::uint8_t> bytes);

}  // namespace te
