// foundation/uri_list.h: file lists exchanged with other programs through
// the clipboard and drag and drop, as "text/uri-list" (RFC 2483: one URI a
// line, CR LF or LF, '#' lines are comments) and as GNOME's copied-files
// text (a first line "copy" or "cut", then the URIs). Only local files are
// accepted: a "file:" URI with no host or "localhost" and an absolute path;
// its percent escapes are decoded byte for byte (names need not be UTF-8)
// and "." and ".." are resolved, so the path is in normal form. Anything
// else is refused and listed as such. Pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace str {

// "file://" and `path` with every byte except letters, digits, "-._~/"
// percent-encoded ("/a b" -> "file:///a%20b").
std::string file_uri(std::string_view path);

// The same, keeping the bytes of `also_kept` as they are too (GLib, and so
// the desktop's thumbnail cache, keeps "!$&'()*+,:=@" in file URIs).
std::string file_uri(std::string_view path, std::string_view also_kept);

// The local absolute path a URI names, in normal form; nothing for another
// scheme, a remote host, a relative path, a bad escape or a NUL byte.
[[nodiscard]] std::optional<std::string> local_path_of_uri(std::string_view uri);

// What a file list held: the local paths in order, and the lines that were
// refused (as they stood).
struct uri_paths {
    std::vector<std::string> paths;
    std::vector<std::string> refused;
};

uri_paths parse_uri_list(std::string_view text);

// A GNOME copied-files text: `cut` when its first line is "cut"; the files
// of the lines after it.
struct copied_files {
    bool cut = false;
    uri_paths files;
};

copied_files parse_copied_files(std::string_view text);

}  // namespace str
