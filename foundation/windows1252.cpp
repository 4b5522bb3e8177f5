// foundation/windows1252.cpp: Windows-1252 to UTF-8.
#include "foundation/windows1252.h"

#include "foundation/text.h"

namespace str {
namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 for the five it
// leaves undefined.
constexpr char32_t windows1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Stand-in for an undefined byte: U+F700 plus the byte, in the private-use area.
constexpr char32_t windows1252_undefined_base = 0xF700;

// Appends the UTF-8 form of `c` (below U+10000) to `out`.
void append_windows1252_char(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string windows1252_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || byte >= 0xA0) {
            append_windows1252_char(out, byte);
            continue;
        }
        const char32_t mapped = windows1252_high[byte - 0x80];
        append_windows1252_char(out, mapped != 0 ? mapped : windows1252_undefined_base + byte);
    }
    return out;
}

std::string utf8_or_windows1252(std::string_view bytes)
{
    return is_valid_utf8(bytes.data(), bytes.size()) ? std::string(bytes) : windows1252_to_utf8(bytes);
}

}  // namespace str
