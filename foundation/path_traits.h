// foundation/path_traits.h: how file-system names compare on this platform.
// Identity is byte for byte ("IMG.JPG" and "img.jpg" are two files); display
// order is case-insensitive (and natural for names), with bytes as the
// tie-break, so that the order is total and agrees with identity. Pure
// functions, any thread. The choice is the platform's (platform::path_traits);
// the order is built on foundation's case folding and natural order.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::path_traits {

// True when both texts name the same file or folder.
bool same(std::string_view a, std::string_view b);

// Hash consistent with same(); for unordered maps keyed by path texts.
std::size_t hash(std::string_view text);

// Order of folder texts: without regard to ASCII case, then by bytes.
// Negative, zero (only for the same text) or positive.
int compare_folders(const char* a, const char* b);

// Order of file names as people expect it: a leading "the " (or "the.") is
// skipped, then natural order (numbers by value, case and blanks ignored),
// then by bytes. Negative, zero (only for the same name) or positive.
int compare_names(const char* a, const char* b);

}  // namespace platform::path_traits
