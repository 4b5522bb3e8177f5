// metadata/tiff_header.cpp: reading the header of a TIFF structure.
#include "metadata/tiff_header.h"

namespace te {

// Finds where a TIFF structure starts and its byte order, and gives the element sizes needed to
// measure its values.
std::optional<byte_window> open_tiff(byte_window block)
{
    if (block.matches(0, literal_bytes("Exif\0\0")))
        block = block.sub(6, block.length - 6);
    block.big_endian = !block.matches(0, literal_bytes("II"));
    // Read after the byte order is set, because the number is stored in that order.
    const auto magic = block.u16(2);
    if (!magic || (*magic != 42 && *magic != 0x55 && *magic != 0x4F52 && *magic != 0x5352))
        return std::nullopt;
    return block;
}

std::uint32_t tiff_type_size(std::uint16_t type)
{
    // Indexed by type: type 5, a pair of 4-byte numbers, gives 8.
    static constexpr std::uint8_t sizes[12] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4};
    return type < 12 ? sizes[type] : 0;
}

}  // namespace te
