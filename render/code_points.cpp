// render/code_points.cpp: a strict UTF-8 decoder that never fails.
#include "render/code_points.h"

namespace ui {
namespace {

bool is_continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes the sequence at `p` (with `left` bytes available). Returns the
// code point and its byte count, or 0 bytes when it is not well-formed.
std::pair<char32_t, std::size_t> decode_one(const unsigned char* p, std::size_t left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {0, 0};
    }
    if (length > left)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if (!is_continuation(p[i]))
            return {0, 0};
        value = value << 6 | (p[i] & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < minimum || surrogate || value > 0x10FFFF)
        return {0, 0};
    return {value, length};
}

}  // namespace

std::u32string decode_code_points(std::string_view text, std::size_t limit)
{
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    while (left > 0 && out.size() < limit && *p != 0) {
        const auto [value, length] = decode_one(p, left);
        if (length == 0) {
            out.push_back(U'?');
            ++p, --left;
            continue;
        }
        out.push_back(value);
        p += length, left -= length;
    }
    return out;
}

}  // namespace ui
