// foundation/text.h: UTF-8 text views, UTF-8 <-> UTF-16 conversion and the
// case-insensitive comparisons, hash and equality that text-keyed maps use.
//
// All text is UTF-8. Folded operations read it one 16-bit unit at a time
// (read_unit): ASCII bytes, two- and three-byte sequences decode to their
// value, every other byte (a stray continuation byte, a four-byte lead,
// 0xF8-0xFF) gives '?' and consumes that byte alone, so a four-byte
// character reads as four '?' units. A sequence cut short by the end of its
// text or range gives '?' for its lead byte; no byte past the end and no
// terminating NUL is ever read as part of a sequence. Case folding lowers
// only 'A' to 'Z' ('E' with acute and 'e' with acute stay distinct).
//
// Null text pointers are accepted everywhere and read as empty unless a
// function says otherwise. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace str {

// A view of UTF-8 bytes [begin, end). Owns nothing. The null range is
// {nullptr, nullptr}; an empty range may also be non-null.
struct text_range {
    const char* begin = nullptr;
    const char* end = nullptr;

    text_range() = default;
    text_range(const char* b, const char* e) : begin(b), end(e) {}
    // The bytes of a NUL-terminated text without its terminator; null gives
    // the null range.
    text_range(const char* text);  // NOLINT: implicit on purpose
    text_range(std::string_view text) : begin(text.data()), end(text.data() + text.size()) {}
    text_range(const std::string& text) : text_range(std::string_view(text)) {}

    bool is_null() const { return begin == nullptr; }
    bool empty() const { return begin == end; }
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    std::string_view view() const { return empty() ? std::string_view() : std::string_view(begin, size()); }

    // A copy of the bytes (empty when the range is empty).
    std::string str() const { return std::string(view()); }

    // True when some byte equals `c`, both with 'A'-'Z' lowered; bytes of
    // 0x80 and above never match.
    bool contains_i(char c) const;
};

// The range narrowed past leading and trailing NUL, tab, line feed, vertical
// tab, form feed, carriage return and space bytes. A byte of 0x80 or more
// stops the narrowing on its side. An empty range is returned as it is.
text_range trim(text_range range);

// True for the ASCII digits '0' to '9' (never the locale's).
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// True for a null pointer or an empty text.
inline bool is_empty(const char* text) { return text == nullptr || *text == 0; }

// True when `q` points at a byte of the text: before `end`, or, when `end`
// is null, at a byte that is not the terminating NUL.
inline bool has_byte(const char* q, const char* end)
{
    return end != nullptr ? q < end : *q != 0;
}

// Decodes one unit at `p` and advances `p` past the bytes it used, by the
// rule at the top of this file. `p` must point at a byte of the text
// (has_byte(p, end)); `end` null means the text ends at its NUL.
inline char16_t read_unit(const char*& p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80)
        return lead;
    const auto next = [&] { return static_cast<unsigned char>(*p++) & 0x3Fu; };
    if ((lead & 0xE0) == 0xC0) {
        if (!has_byte(p, end))
            return u'?';
        return static_cast<char16_t>((lead & 0x1Fu) << 6 | next());
    }
    if ((lead & 0xF0) == 0xE0) {
        if (!has_byte(p, end) || !has_byte(p + 1, end))
            return u'?';
        const unsigned b1 = next();
        return static_cast<char16_t>((lead & 0x0Fu) << 12 | b1 << 6 | next());
    }
    return u'?';
}

// 'A' to 'Z' lowered; every other unit unchanged.
inline char16_t fold_ascii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
}

// ---- Conversion. Lengths are bytes for UTF-8 and units for UTF-16; -1
// means "up to the terminating NUL".

// Decodes `length` bytes of `text` (no folding) into `out`, one unit per
// decoded unit, writes a terminating 0 and returns the units written before
// it. `out` must hold length + 1 units (strlen + 1 for -1). Null is empty.
std::size_t utf8_to_utf16_buf(const char* text, char16_t* out, std::ptrdiff_t length);

// Encodes each of `length` units of `text` by itself into 1, 2 or 3 bytes
// (a surrogate unit becomes a three-byte sequence of its own), writes a NUL
// and returns the bytes written before it. `out` must hold 3 * length + 1
// bytes. Null is empty.
std::size_t utf16_to_utf8_buf(const char16_t* text, char* out, std::ptrdiff_t length);

// The UTF-16 form of `text` as utf8_to_utf16_buf makes it; empty for a null
// or empty text and when memory runs out.
std::u16string utf8_to_utf16(const char* text, std::ptrdiff_t length = -1);
std::u16string utf8_to_utf16(text_range text);

// The UTF-8 form of `text` as utf16_to_utf8_buf makes it; empty for a null
// or empty text and when memory runs out.
std::string utf16_to_utf8(const char16_t* text, std::ptrdiff_t length = -1);
std::string utf16_to_utf8(std::u16string_view text);

// The UTF-8 form of Latin-1 (ISO 8859-1) bytes: each byte becomes the
// character of the same number, so every input gives valid UTF-8. Used for
// metadata texts that arrive in no declared encoding and are not UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

// Metadata text of unknown encoding as UTF-8: the bytes as they are when they
// already are valid UTF-8, else their Latin-1 reading.
std::string utf8_or_latin1(std::string_view bytes);

// The UTF-8 form of UTF-16 text that arrives as data (EXIF, ID3): a
// surrogate pair becomes one four-byte character and a lone surrogate
// becomes U+FFFD, so every input gives valid UTF-8 (unlike utf16_to_utf8,
// which encodes each unit by itself).
std::string utf16_data_to_utf8(std::u16string_view units);

// ---- Case-insensitive comparison.

// Compares folded units until the unit of `a` is 0 or two units differ and
// returns unit(a) - unit(b): 0 for equal texts (and the same pointer), a
// proper prefix sorts first. A null text sorts after every text (null `a`
// gives 1, null `b` gives -1).
int icmp(const char* a, const char* b);

// Like icmp over ranges, but also stops when either range is used up, so a
// range that is a folded prefix of the other compares equal. An empty range
// reads as the unit 0. Identical ranges give 0; a null `a` gives 1, a null
// `b` gives -1.
int icmp_range(text_range a, text_range b);

// True when `text` begins with `prefix` (folded units); true for the same
// pointer (also null), false when only one of them is null.
bool istarts_with(const char* text, const char* prefix);

// True when `text` ends with `suffix`, comparing bytes with 'A'-'Z' folded.
// A null or empty suffix ends every text; a null text is empty.
bool iends_with(const char* text, const char* suffix);

// True when the `count` bytes are well-formed UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF, last sequence complete). Zero bytes
// are valid.
bool is_valid_utf8(const void* bytes, std::size_t count);

// ---- Hashing and equality for unordered maps keyed case-insensitively.

// FNV-1a of 32 bits over folded 16-bit units. Append several texts (and
// numbers) to one state to hash a compound key.
class ihash {
public:
    static constexpr std::uint32_t multiplier = 0x01000193;
    static constexpr std::uint32_t offset_basis = 0x811C9DC5;

    // Mixes in every folded unit of the NUL-terminated `text` (null: none).
    ihash& append(const char* text);
    // Mixes in every folded unit of the range.
    ihash& append(text_range text);
    // Mixes in a number: value = (value XOR number) * multiplier.
    ihash& append_number(std::uint32_t number);

    // The hash of everything appended; offset_basis when nothing was.
    std::uint32_t value() const { return m_value; }

    // Hasher form for unordered maps: the hash of one text.
    std::size_t operator()(const char* text) const { return ihash().append(text).value(); }
    std::size_t operator()(text_range text) const { return ihash().append(text).value(); }

private:
    void mix(std::uint32_t unit) { m_value = (m_value ^ unit) * multiplier; }

    std::uint32_t m_value = offset_basis;
};

// Equality consistent with ihash: icmp(a, b) == 0 for NUL-terminated texts;
// for ranges, both have the same folded units (a prefix is not equal).
struct ieq {
    bool operator()(const char* a, const char* b) const { return icmp(a, b) == 0; }
    bool operator()(text_range a, text_range b) const;
};

}  // namespace str
