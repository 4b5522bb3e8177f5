// foundation/windows1252.h: text in Windows-1252, the code page that
// readers assume for metadata without a declared character set (IPTC
// written by older programs), converted to UTF-8. Pure functions, any
// thread.
#pragma once

#include <string>
#include <string_view>

namespace str {

// The UTF-8 form of Windows-1252 bytes: 0x80 to 0x9F become the characters
// that code page gives them (0x9F is U+0178, 0x80 U+20AC), never C1
// control characters. The five bytes it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the private-use characters U+F700 plus the byte
// (U+F781...), so that no byte is lost and each can be told back; every
// other byte is its Latin-1 character. Every input gives valid UTF-8.
std::string windows1252_to_utf8(std::string_view bytes);

// Metadata text of unknown encoding as UTF-8: the bytes as they are when they
// already are valid UTF-8, else their Windows-1252 reading.
std::string utf8_or_windows1252(std::string_view bytes);

}  // namespace str
