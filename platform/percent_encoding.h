// platform/percent_encoding.h: the hexadecimal digits and "%XX" escapes of
// file URIs, trash records and mount tables.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value 0..15 of the hexadecimal digit `c` (either case); -1 for any
// other character.
int hex_digit_value(char c);

// `text` with every byte escaped as "%XX" (upper-case digits) except the
// unreserved URI characters (letters, digits, "-._~"), '/' and the bytes in
// `also_kept`: "/a b" -> "/a%20b".
std::string percent_encode(std::string_view text, std::string_view also_kept = {});

}  // namespace platform
