// metadata/tag_text.cpp: legacy tag encodings to interned UTF-8.
#include "metadata/tag_text.h"

#include <algorithm>

namespace prop {

// Turns the stored bytes of a tag into interned UTF-8: both converters cut at the first zero,
// convert into a temporary string and let the string pool trim and keep the result, while the
// number test looks at characters alone.
str::cached tag_text::narrow(std::span<const std::uint8_t> bytes)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::string text = str::utf8_or_latin1(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(nul - bytes.begin())));
    return str::cache_trimmed(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

str::cached tag_text::utf16(std::span<const std::uint8_t> bytes, bool big_endian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // The i + 1 bound leaves out an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Little-endian bytes 41 00 give 0x00 << 8 | 0x41, which is 0x41.
        const auto unit = static_cast<char16_t>(big_endian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
        if (unit == 0)
            break;
        units += unit;
    }
    const std::string text = str::utf16_data_to_utf8(units);
    return str::cache_trimmed(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

bool tag_text::is_number(std::string_view text)
{
    // No number syntax is checked, so "1.2.3" and "," pass as well.
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; });
}

}  // namespace prop
