// foundation/text_codecs.h: bytes written as text and back: hex digits,
// base64 (RFC 4648, standard alphabet, '=' padding, no line breaks) and the
// percent-encoding of address parts. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace str {

// Two upper-case hex digits per byte, in order ("0A" for 10).
std::string to_hex(const void* bytes, std::size_t count);

// Base64 of `count` bytes; a last group of one or two bytes is padded with
// "=" to four characters.
std::string base64_encode(const void* bytes, std::size_t count);

// Decodes base64 text of `count` characters. Stops, keeping what it has, at
// the end of the text, at the first "=" or at the first character that is
// neither an ASCII letter or digit nor "+" or "/" (a line break included). A
// last group of two or three characters gives one or two bytes; a lone last
// character gives nothing. Never fails.
std::vector<std::uint8_t> base64_decode(const char* text, std::size_t count);

// Percent-encoding: 0-9, A-Z, a-z and "-._~" are kept; every other byte
// becomes "%" and two upper-case hex digits (a blank becomes "%20").
std::string url_encode(std::string_view text);

// Decodes a form-encoded text (a query value): "%" and two hex digits (any
// case) give their byte and "+" a blank. A "%" not followed by two hex
// digits makes the text invalid: nullopt.
[[nodiscard]] std::optional<std::string> url_decode(std::string_view text);

}  // namespace str
