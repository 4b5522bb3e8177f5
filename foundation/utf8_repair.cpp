// foundation/utf8_repair.cpp: ill-formed UTF-8 replaced sequence by sequence.
#include "foundation/utf8_repair.h"

namespace str {
namespace {

// The length of the sequence that `lead` starts (1 to 4), and the range its
// second byte must lie in; 0 for a byte that starts none.
struct sequence_rule {
    int length;
    unsigned char low;
    unsigned char high;
};

sequence_rule rule_of(unsigned char lead)
{
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};  // no overlong form
    if (lead == 0xED)
        return {3, 0x80, 0x9F};  // no surrogate
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};  // no overlong form
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

// How many bytes from `at` form a well-formed sequence (its length), or
// the count of the longest start of one that is cut short (a negative).
int sequence_at(std::string_view bytes, std::size_t at)
{
    const sequence_rule rule = rule_of(static_cast<unsigned char>(bytes[at]));
    if (rule.length <= 1)
        return rule.length == 1 ? 1 : -1;
    int good = 1;
    for (; good < rule.length && at + static_cast<std::size_t>(good) < bytes.size(); ++good) {
        const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(good)]);
        const unsigned char low = good == 1 ? rule.low : 0x80;
        const unsigned char high = good == 1 ? rule.high : 0xBF;
        if (next < low || next > high)
            return -good;
    }
    return good == rule.length ? good : -good;
}

}  // namespace

std::string repaired_utf8(std::string_view bytes)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const int got = sequence_at(bytes, at);
        if (got > 0)
            out.append(bytes.substr(at, static_cast<std::size_t>(got)));
        else
            out.append(replacement);
        at += static_cast<std::size_t>(got > 0 ? got : -got);
    }
    return out;
}

}  // namespace str
