// platform/path_parts.h: the folder and the name of a path text, split at
// its last '/' (the only separator on this platform; '\' and ':' are name
// characters). No file system is consulted. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text before the last '/' of `path`: "/" when that '/' is the first
// byte, `no_folder` when `path` holds no '/' (a bare name).
std::string folder_of(std::string_view path, std::string_view no_folder = ".");

// The text after the last '/' of `path`; the whole text when it has none
// ("" for "/" and for a path ending in '/').
std::string_view name_of(std::string_view path);

}  // namespace platform
