// foundation/text_codecs.cpp: hex, base64 and percent-encoding.
#include "foundation/text_codecs.h"

#include "foundation/text.h"
#include "platform/percent_encoding.h"

namespace str {

namespace {

// Turns bytes into text and back with table lookups and shifts: hex digits, base64 in groups of 24
// bits, and percent escapes. The encoders share the tables here, and append_hex serves both to_hex
// and url_encode. The two decoders treat bad input differently: base64_decode stops and keeps what
// it has, while url_decode gives up the whole text.
constexpr char hex_digits[] = "0123456789ABCDEF";
// A character's position is its 6-bit value, so the order must stay in step with the ranges in
// base64_value.
constexpr char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, -1 for any other byte.
int base64_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool is_unreserved(unsigned char c)
{
    // Plain ASCII ranges, so no locale can let a further byte through unescaped.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
        || c == '-' || c == '.' || c == '_' || c == '~';
}

void append_hex(std::string& out, unsigned char byte)
{
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 0xF];
}

}  // namespace

std::string to_hex(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        append_hex(out, p[i]);
    return out;
}

std::string base64_encode(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give 6 / 3 * 4 = 8.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group = p[i] << 16 | p[i + 1] << 8 | p[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            out += base64_alphabet[(group >> shift) & 0x3F];
    }
    const std::size_t rest = count - i;
    if (rest == 0)
        return out;
    // The absent bytes count as zero bits. A single byte 77 makes the group 0x4D0000, whose top
    // two sextets are 19 and 16: "TQ==".
    const std::uint32_t group = p[i] << 16 | (rest == 2 ? p[i + 1] << 8 : 0);
    out += base64_alphabet[group >> 18];
    out += base64_alphabet[(group >> 12) & 0x3F];
    out += rest == 2 ? base64_alphabet[(group >> 6) & 0x3F] : '=';
    out += '=';
    return out;
}

std::vector<std::uint8_t> base64_decode(const char* text, std::size_t count)
{
    std::vector<std::uint8_t> out;
    out.reserve(count / 4 * 3 + 2);
    std::uint32_t group = 0;
    int held = 0;  // characters in `group`
    for (std::size_t i = 0; i < count; ++i) {
        const int value = base64_value(static_cast<unsigned char>(text[i]));
        // Padding needs no branch of its own: '=' has no value either, so it ends the loop and
        // leaves the short group to the code below.
        if (value < 0)
            break;
        group = group << 6 | static_cast<std::uint32_t>(value);
        if (++held < 4)
            continue;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
        out.push_back(static_cast<std::uint8_t>(group));
        group = 0;
        held = 0;
    }
    if (held >= 2) {
        // Moves a short group to where a full one would stand, so the same shifts fit. "TQ" holds
        // 19 * 64 + 16 = 1232; shifted by 12 bits that is 0x4D0000, and its top byte is 77.
        group <<= 6 * (4 - held);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (held == 3)
            out.push_back(static_cast<std::uint8_t>(group >> 8));
    }
    return out;
}

std::string url_encode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (is_unreserved(byte)) {
            out += ch;
            continue;
        }
        out += '%';
        append_hex(out, byte);
    }
    return out;
}

std::optional<std::string> url_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
            continue;
        }
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text before either is read; a failed high digit also
        // leaves `low` at -1, so one test covers every bad escape.
        const int high = i + 2 < text.size() ? platform::hex_digit_value(text[i + 1]) : -1;
        const int low = high >= 0 ? platform::hex_digit_value(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // Steps over the digits, so a decoded byte is not looked at again: "%2B" gives "+", not a
        // blank.
        i += 2;
    }
    return out;
}

}  // namespace str
