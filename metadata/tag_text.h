// metadata/tag_text.h: texts of media tags in their stored encodings, made
// interned, trimmed UTF-8. Tags in ID3, RIFF INFO and ID3v1 blocks carry
// Latin-1, UTF-16 of either byte order, or UTF-8; nothing that is not UTF-8
// may leave the readers. Pure functions, any thread.
#pragma once

#include "foundation/string_pool.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace prop {

class tag_text {
public:
    // The bytes up to their first NUL as UTF-8 (kept when they already are
    // valid UTF-8, else read as Latin-1), trimmed and interned.
    static str::cached narrow(std::span<const std::uint8_t> bytes);

    // The whole 16-bit units of `bytes` in the given byte order, up to the
    // first zero unit, converted to UTF-8 (a surrogate pair to one character,
    // a lone surrogate to U+FFFD), trimmed and interned.
    static str::cached utf16(std::span<const std::uint8_t> bytes, bool big_endian);

    // True when every byte of `text` is a decimal digit, '.' or ',' (also
    // for the empty text): a text that tags use for a number.
    static bool is_number(std::string_view text);
};

}  // namespace prop
