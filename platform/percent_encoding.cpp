// platform/percent_encoding.cpp: hexadecimal digits and "%XX" escapes.
#include "platform/percent_encoding.h"

namespace platform {

namespace {

// Escapes text byte by byte and, separately, turns one hexadecimal digit into its number; the
// tests are plain ASCII ranges, so the locale plays no part.
bool is_unreserved_or_slash(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

}  // namespace

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_encode(std::string_view text, std::string_view also_kept)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and index outside the
        // digits.
        const auto byte = static_cast<unsigned char>(c);
        // '%' itself is escaped unless listed in `also_kept`: "%20" becomes "%2520".
        if (is_unreserved_or_slash(byte) || also_kept.find(c) != std::string_view::npos) {
            out += c;
            continue;
        }
        out += '%';
        // 0xC3 gives 12, then 3: "%C3".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

}  // namespace platform
