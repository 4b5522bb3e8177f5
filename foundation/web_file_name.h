// foundation/web_file_name.h: turning a name that a web service chose into
// a name a file may take in a folder of ours. The service's text is never
// trusted as a path: it can hold separators, control characters, a leading
// dot (a hidden file, or "..") or be longer than a file name may be.
// Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace te {

// `name` made safe as one file name: '/', '\\', NUL and the control
// characters (below 0x20, and 0x7F) each become '_'; leading dots and blanks
// are dropped; a name longer than max_name (file_path.h) is cut at a UTF-8
// character boundary, keeping its extension when that is at most 32 bytes
// long. An empty result is `fallback`, cleaned the same way (and "download"
// when that is empty too).
std::string clean_web_file_name(std::string_view name, std::string_view fallback = {});

// The name `stem` + "." + `number` + `extension` (`extension` starts with
// its '.' or is empty), with `stem` cut at a UTF-8 character boundary so
// that the whole stays within max_name.
std::string numbered_file_name(std::string_view stem, int number, std::string_view extension);

}  // namespace te
