// foundation/folder_path.h: a folder of the file system as one interned,
// normalised text.
//
// Normal form:
//  1. '/' is the only separator; '\' and ':' are ordinary name characters.
//  2. No trailing '/', except the root "/" itself ("/photos/" is "/photos").
//  3. At most 4,095 bytes and no NUL byte; any other text gives the empty
//     folder, which no file call accepts.
//  4. The empty folder is the empty interned text. Besides real folders the
//     text may be the pseudo-folder "Computer" (the root that lists places).
// Identity is byte for byte: equal folders share one interned pointer, so
// equality and hashing are pointer operations ("/Photos" and "/photos" are
// two folders). Ordering is the display order of platform::path_traits.
// Immutable value, cheap to copy, any thread.
#pragma once

#include "foundation/string_pool.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace te {

// Longest folder text, in bytes (the system's PATH_MAX less its NUL).
inline constexpr std::size_t max_folder_text = 4095;

class folder_path {
public:
    // The empty folder.
    folder_path() = default;

    // The normal form of `text` (the empty folder for a text that breaks the
    // limits above).
    explicit folder_path(std::string_view text);

    // The same from `length` bytes of `text` (-1: up to its NUL; null is
    // empty).
    static folder_path from_text(const char* text, std::ptrdiff_t length = -1);

    str::cached text() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    std::string str() const { return m_text.c_str(); }

    // True for the empty folder.
    bool is_empty() const { return m_text.empty(); }

    // The sub-folder `name` (which may hold several elements): the text, a
    // '/' unless the text ends in one or `name` begins with one, then
    // `name`, normalised. An empty `name` gives this folder; a result over
    // the limit gives the empty folder.
    folder_path combine(std::string_view name) const;

    // The folder that holds this one: "/a/b" gives "/a", "/a" gives "/";
    // the root and the empty folder give themselves, a relative single name
    // gives the empty folder.
    folder_path parent() const;

    // True when the folder exists as a directory (following links).
    bool exists() const;

    // Makes the folder exist, creating missing parents first (mode 0777 less
    // the umask). True when it exists as a directory at the end; false when
    // a folder cannot be created, also when a file has its name or the root
    // of a relative or empty text is reached. Parents made before a failure
    // stay. Never recurses: each step is one element shorter.
    [[nodiscard]] bool create_all() const;

    // create_all for an absolute folder (beginning with '/'); false for any
    // other text.
    [[nodiscard]] bool ensure_exists() const;

    friend bool operator==(folder_path a, folder_path b) { return a.m_text == b.m_text; }

    // Display order (platform::path_traits::compare_folders), total.
    friend bool operator<(folder_path a, folder_path b);

private:
    str::cached m_text;
};

// Negative, zero or positive: the display order of two folders.
int compare(folder_path a, folder_path b);

}  // namespace te

template <>
struct std::hash<te::folder_path> {
    std::size_t operator()(te::folder_path folder) const noexcept
    {
        return std::hash<str::cached>()(folder.text());
    }
};
