// foundation/text.cpp: UTF-8 views, conversion and case-insensitive compare.
#include "foundation/text.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace str {

namespace {

// The next folded unit, or 0 once the text has no byte left (without
// advancing).
char16_t next_folded(const char*& p, const char* end)
{
    // A NUL byte inside a bounded range also gives 0, but then `p` moves past it; only the end of
    // the text leaves `p` in place.
    return has_byte(p, end) ? fold_ascii(read_unit(p, end)) : u'\0';
}

bool is_trimmed_byte(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Number of bytes of `text`, or `length` when it is not -1.
std::size_t byte_count(const char* text, std::ptrdiff_t length)
{
    if (text == nullptr)
        return 0;
    // Any negative length, not just -1, means that the text is measured up to its NUL.
    return length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
}

std::size_t unit_count(const char16_t* text, std::ptrdiff_t length)
{
    if (text == nullptr)
        return 0;
    if (length >= 0)
        return static_cast<std::size_t>(length);
    return std::char_traits<char16_t>::length(text);
}

// The result of `convert`, or an empty result when memory runs out.
template <class convert_fn>
auto or_empty_on_exhaustion(convert_fn convert) -> decltype(convert())
{
    try {
        return convert();
    } catch (const std::bad_alloc&) {
        // An empty result therefore has two meanings, and callers cannot tell exhausted memory
        // from an empty text. The string constructor throws length_error for a size above its
        // maximum, hence the second handler.
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

}  // namespace

text_range::text_range(const char* text) : begin(text), end(text ? text + std::strlen(text) : nullptr)
{
}

bool text_range::contains_i(char c) const
{
    // Such a byte is only a part of a multi-byte character, so finding it in the text would not
    // mean that the character is there.
    if (static_cast<unsigned char>(c) >= 0x80)
        return false;
    const char wanted = lower_ascii(c);
    for (const char* p = begin; p != end; ++p) {
        if (lower_ascii(*p) == wanted)
            return true;
    }
    return false;
}

text_range trim(text_range range)
{
    while (range.begin != range.end && is_trimmed_byte(*range.begin))
        ++range.begin;
    // The emptiness test comes first so that end[-1] never reads before the range. A range of
    // blanks only is used up by the first loop and comes back empty but non-null, at its old end.
    while (range.begin != range.end && is_trimmed_byte(range.end[-1]))
        --range.end;
    return range;
}

std::size_t utf8_to_utf16_buf(const char* text, char16_t* out, std::ptrdiff_t length)
{
    std::size_t written = 0;
    if (text != nullptr) {
        // With a null `end` the loop stops at the NUL. With a given length it does not: a NUL byte
        // inside the range is decoded as a unit 0 and the loop goes on.
        const char* end = length < 0 ? nullptr : text + length;
        for (const char* p = text; has_byte(p, end);)
            out[written++] = read_unit(p, end);
    }
    // Written for a null text too, so `out` needs room for at least one unit in every case.
    out[written] = 0;
    return written;
}

std::size_t utf16_to_utf8_buf(const char16_t* text, char* out, std::ptrdiff_t length)
{
    const std::size_t count = unit_count(text, length);
    std::size_t written = 0;
    const auto put = [&](unsigned byte) { out[written++] = static_cast<char>(byte); };
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned u = text[i];
        // U+00E9 takes the two-byte branch and gives C3 A9; U+20AC takes the three-byte one and
        // gives E2 82 AC.
        if (u < 0x80) {
            put(u);
        } else if (u < 0x800) {
            put(0xC0 | u >> 6);
            put(0x80 | (u & 0x3F));
        } else {
            put(0xE0 | u >> 12);
            put(0x80 | (u >> 6 & 0x3F));
            put(0x80 | (u & 0x3F));
        }
    }
    out[written] = 0;
    return written;
}

std::u16string utf8_to_utf16(const char* text, std::ptrdiff_t length)
{
    const std::size_t bytes = byte_count(text, length);
    // The count is tested first because it is 0 for a null text, which must not be dereferenced. A
    // text that starts with NUL gives an empty result even when a longer length is passed, while a
    // later NUL within the length is kept.
    if (bytes == 0 || *text == 0)
        return {};
    return or_empty_on_exhaustion([&] {
        std::u16string result(bytes, u'\0');  // one unit per byte at most, + its own NUL
        // The buffer is filled in place and then cut to the units written, so the three bytes E2
        // 82 AC end as one unit. If every byte gave a unit, the terminating 0 lands on the
        // string's own NUL.
        result.resize(utf8_to_utf16_buf(text, result.data(), static_cast<std::ptrdiff_t>(bytes)));
        return result;
    });
}

std::u16string utf8_to_utf16(text_range text)
{
    if (text.empty())
        return {};
    // The size is passed because a range need not be followed by a NUL.
    return utf8_to_utf16(text.begin, static_cast<std::ptrdiff_t>(text.size()));
}

std::string utf16_to_utf8(const char16_t* text, std::ptrdiff_t length)
{
    const std::size_t units = unit_count(text, length);
    if (units == 0 || *text == 0)
        return {};
    return or_empty_on_exhaustion([&] {
        // Three bytes is the most that one unit can take, so the encoder cannot run past the
        // buffer.
        std::string result(3 * units, '\0');
        result.resize(utf16_to_utf8_buf(text, result.data(), static_cast<std::ptrdiff_t>(units)));
        return result;
    });
}

std::string utf16_to_utf8(std::u16string_view text)
{
    if (text.empty())
        return {};
    return utf16_to_utf8(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

std::string latin1_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        // The top two bits go into the lead byte and the low six into the second: E9 becomes C3
        // A9, and FF becomes C3 BF.
        out += static_cast<char>(0xC0 | byte >> 6);
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return out;
}

std::string utf8_or_latin1(std::string_view bytes)
{
    // Bytes that happen to be valid are kept, so C3 A9 stays one character. A lone E9 is an
    // unfinished sequence, so the whole text is read as Latin-1 and that byte becomes C3 A9.
    return is_valid_utf8(bytes.data(), bytes.size()) ? std::string(bytes) : latin1_to_utf8(bytes);
}

std::string utf16_data_to_utf8(std::u16string_view units)
{
    std::string out;
    // Enough for any input: a unit gives at most three bytes, and a surrogate pair gives four for
    // its two units.
    out.reserve(units.size() * 3);
    const auto put = [&out](std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    constexpr std::uint32_t replacement = 0xFFFD;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (!high && !low) {
            put(unit);
            continue;
        }
        // The 0 standing in after the last unit is no low surrogate, so a high surrogate at the
        // end falls through to the replacement.
        const std::uint32_t next = i + 1 < units.size() ? units[i + 1] : 0;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as F0 9F 98 80.
            put(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
            continue;
        }
        // Only this unit is replaced and the next is judged by itself, so D800 0041 gives U+FFFD
        // followed by 'A'.
        put(replacement);
    }
    return out;
}

int icmp(const char* a, const char* b)
{
    // Must come before the null tests, so that two null texts compare equal.
    if (a == b)
        return 0;
    if (a == nullptr)
        return 1;
    if (b == nullptr)
        return -1;
    // ASCII bytes are their own units: compare them without decoding.
    for (;; ++a, ++b) {
        const auto ca = static_cast<unsigned char>(*a);
        const auto cb = static_cast<unsigned char>(*b);
        // Leaves before either pointer moves past this byte. Only whole ASCII characters have been
        // consumed, so the decoding loop below starts on a character boundary in both texts.
        if ((ca | cb) >= 0x80)
            break;
        const int ua = ca >= 'A' && ca <= 'Z' ? ca + 32 : ca;
        const int ub = cb >= 'A' && cb <= 'Z' ? cb + 32 : cb;
        // Testing `ua` for 0 is enough: if only `b` has ended, the units differ. "ab" against
        // "abc" returns 0 - 'c' = -99.
        if (ua == 0 || ua != ub)
            return ua - ub;
    }
    for (;;) {
        const int ua = next_folded(a, nullptr);
        const int ub = next_folded(b, nullptr);
        if (ua == 0 || ua != ub)
            return ua - ub;
    }
}

int icmp_range(text_range a, text_range b)
{
    if (a.begin == b.begin && a.end == b.end)
        return 0;
    if (a.is_null())
        return 1;
    if (b.is_null())
        return -1;
    const char* pa = a.begin;
    const char* pb = b.begin;
    for (;;) {
        const int ua = next_folded(pa, a.end);
        const int ub = next_folded(pb, b.end);
        // The ends are tested after the units are read, so the last pair still counts: "ab"
        // against "abc" stops after 'b' with 0. A NUL inside both ranges at the same place also
        // ends the comparison as equal, whatever follows it.
        if (ua == 0 || ua != ub || pa == a.end || pb == b.end)
            return ua - ub;
    }
}

bool istarts_with(const char* text, const char* prefix)
{
    if (text == prefix)
        return true;
    if (text == nullptr || prefix == nullptr)
        return false;
    for (;;) {
        const char16_t ut = next_folded(text, nullptr);
        const char16_t up = next_folded(prefix, nullptr);
        // The end of the prefix decides first. If the text ends earlier, its 0 differs from the
        // prefix's unit and the result is false.
        if (up == 0 || ut != up)
            return up == 0;
    }
}

bool iends_with(const char* text, const char* suffix)
{
    const std::size_t suffix_size = byte_count(suffix, -1);
    const std::size_t text_size = byte_count(text, -1);
    // Keeps the start computed below inside the text. A null text gets past this only with an
    // empty suffix, and then no byte is read.
    if (suffix_size > text_size)
        return false;
    const char* t = text + text_size - suffix_size;
    for (std::size_t i = 0; i < suffix_size; ++i) {
        if (lower_ascii(t[i]) != lower_ascii(suffix[i]))
            return false;
    }
    return true;
}

// Runs a state machine over the bytes: each byte is reduced to a class, and the table gives the
// next state. E2 82 AC goes through states 2 and 1 back to 0. The states after E0, ED, F0 and F4
// narrow the second byte: E0 80 is rejected as overlong, ED A0 as a surrogate.
bool is_valid_utf8(const void* bytes, std::size_t count)
{
    // Byte classes: 0 00-7F, 1 80-8F, 2 90-9F, 3 A0-BF, 4 C0-C1 and F5-FF,
    // 5 C2-DF, 6 E0, 7 E1-EC and EE-EF, 8 ED, 9 F0, 10 F1-F3, 11 F4.
    static constexpr auto byte_class = [](unsigned char b) -> int {
        if (b < 0x80) return 0;
        if (b < 0x90) return 1;
        if (b < 0xA0) return 2;
        if (b < 0xC0) return 3;
        if (b < 0xC2) return 4;
        if (b < 0xE0) return 5;
        if (b == 0xE0) return 6;
        // ED has to be picked out before the wider test below, which would put it with the leads
        // that accept any continuation byte.
        if (b == 0xED) return 8;
        if (b < 0xF0) return 7;
        if (b == 0xF0) return 9;
        if (b < 0xF4) return 10;
        if (b == 0xF4) return 11;
        return 4;
    };
    // States: 0 accept, 1 one more, 2 two more, 3 after E0, 4 after ED,
    // 5 after F1-F3, 6 after F0, 7 after F4, 8 reject.
    static constexpr unsigned char next_state[9][12] = {
        {0, 8, 8, 8, 8, 1, 3, 2, 4, 6, 5, 7},
        {8, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 8, 8, 1, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 2, 2, 2, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 8, 2, 2, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 2, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
        {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
    };
    const auto* p = static_cast<const unsigned char*>(bytes);
    unsigned state = 0;
    for (std::size_t i = 0; i < count && state != 8; ++i)
        state = next_state[state][byte_class(p[i])];
    // State 8 is a malformed byte; any other non-zero state is a sequence cut short by the end.
    return state == 0;
}

ihash& ihash::append(const char* text)
{
    if (text == nullptr)
        return *this;
    // Nothing is mixed in for the end of a text, so appending "ab" then "c" gives the same hash as
    // "a" then "bc".
    while (*text != 0)
        mix(fold_ascii(read_unit(text, nullptr)));
    return *this;
}

ihash& ihash::append(text_range text)
{
    // Goes by the end alone, so a NUL byte in the range is mixed in as a unit. For ranges without
    // NUL the result matches the pointer overload.
    for (const char* p = text.begin; p != text.end;)
        mix(fold_ascii(read_unit(p, text.end)));
    return *this;
}

ihash& ihash::append_number(std::uint32_t number)
{
    // The number goes in as one 32-bit step, not byte by byte.
    mix(number);
    return *this;
}

bool ieq::operator()(text_range a, text_range b) const
{
    const char* pa = a.begin;
    const char* pb = b.begin;
    while (pa != a.end && pb != b.end) {
        // Units are compared because byte lengths may differ for equal keys: C1 81 decodes to 'A'
        // and so equals "a". A shortcut on size() would break the match with ihash.
        if (fold_ascii(read_unit(pa, a.end)) != fold_ascii(read_unit(pb, b.end)))
            return false;
    }
    // Both must be used up, which rejects a mere prefix. A null range equals any empty one here,
    // unlike in icmp_range.
    return pa == a.end && pb == b.end;
}

}  // namespace str
