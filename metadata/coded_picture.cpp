// metadata/coded_picture.cpp: the comparison of two JPEGs' coded pictures.
#include "metadata/coded_picture.h"

#include "metadata/photo_scanner.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace pix {

// Scans both buffers for the offset where the coded picture starts, then compares the two tails
// byte for byte without decoding.
bool same_coded_picture(const image& a, const image& b)
{
    if (a.format() != format_jpeg || b.format() != format_jpeg)
        return false;
    const std::span<const std::uint8_t> left(a.bytes().data(), a.bytes().size());
    const std::span<const std::uint8_t> right(b.bytes().data(), b.bytes().size());
    const std::uint64_t from_left = prop::photo_scanner(left).coded_picture;
    const std::uint64_t from_right = prop::photo_scanner(right).coded_picture;
    // Offset 0 means the scan reached no coded picture. Equal tail lengths are required first
    // because std::equal below takes its count from the left range alone and would run past a
    // shorter right one.
    if (from_left == 0 || from_right == 0 || left.size() - from_left != right.size() - from_right)
        return false;
    return std::equal(left.begin() + static_cast<std::ptrdiff_t>(from_left), left.end(),
                      right.begin() + static_cast<std::ptrdiff_t>(from_right));
}

}  // namespace pix
