// foundation/utf8_repair.h: text of unknown quality made valid UTF-8, for
// the places where text leaves the program (a file's metadata, for one).
// Pure function, any thread.
#pragma once

#include <string>
#include <string_view>

namespace str {

// `bytes` with every ill-formed part replaced by U+FFFD: one replacement
// for each longest start of a sequence that cannot be completed, as Unicode
// recommends (so "\xC0\xAF" gives two, a cut "\xE2\x82" one); valid UTF-8
// comes back unchanged.
std::string repaired_utf8(std::string_view bytes);

}  // namespace str
