// foundation/file_path.h: a file as its folder and its interned name.
//
// Name splitting (every constructor from a full path text): the name begins
// after the last '/' that is followed by a byte other than '/'; without one
// the whole text is the name. The text before the name is the folder, in its
// normal form. So "/photos/a.jpg" is ("/photos", "a.jpg"), "/a.jpg" is
// ("/", "a.jpg"), "a.jpg" is ("", "a.jpg") and "/photos/" is ("/",
// "photos/"). A text with a NUL byte, or whose folder breaks the folder
// limits, gives the empty path.
//
// Extension rule: a name's extension runs from its last '.' to its end,
// provided that neither a space nor a '/' follows that '.'.
//
// Text form: the folder text, a '/' unless the folder is not empty and ends
// in '/', then the name (so the empty folder gives "/" + name).
//
// Identity is byte for byte (folder and name pointers); the order is the
// display order: folders by platform::path_traits::compare_folders, then
// names by compare_names ("The Sea.jpg" among the S names, img2 before
// img10). Immutable value, cheap to copy, any thread.
#pragma once

#include "foundation/folder_path.h"
#include "foundation/string_pool.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace te {

// Longest file name, in bytes.
inline constexpr std::size_t max_name = 255;

// Position of the extension's '.' in `name` by the extension rule, or npos.
std::size_t find_extension(std::string_view name);

class file_path {
public:
    // The empty path (empty folder and name).
    file_path() = default;

    // Split by the name splitting rule.
    explicit file_path(std::string_view text);

    // The folder as given and the name interned. A name with a NUL byte
    // gives the empty path (here and below).
    file_path(folder_path folder, std::string_view name);

    // The folder and the name as given, already interned (a name taken
    // from another path or key): nothing is interned again.
    static file_path of_interned(folder_path folder, str::cached name);

    // The name with its extension replaced by `extension` (a '.' is put in
    // front unless it has one), or with it appended when the name has none;
    // an empty `extension` removes the name's extension. A resulting name
    // over max_name bytes leaves the name as it was.
    file_path(folder_path folder, std::string_view name, std::string_view extension);

    folder_path folder() const { return m_folder; }
    str::cached name() const { return m_name; }

    // The text form.
    std::string str() const;

    // The same folder and the name without its extension.
    file_path without_extension() const;

    // The same folder and extension with the base name `stem` (the extension
    // here is the name's part from its last '.', as the C library splits
    // names). The new text is split again, so a `stem` holding '/' moves the
    // name into a sub-folder. A result over the limits gives this path.
    file_path replace_stem(std::string_view stem) const;

    // A new, unused file in this run's private temporary folder, created
    // empty (mode 0600, O_EXCL) so that no other file can take its name:
    // "tessavorin_" + 16 upper-case hex digits of a process-wide counter
    // (least significant byte first; the counter starts at the milliseconds
    // since boot and rises by one per call, atomically), then `extension`
    // with a '.' put in front unless it has one. The empty path when the
    // folder or the file cannot be made.
    static file_path temp(std::string_view extension = {});

    // Whether this path may be created (checked before renaming, copying and
    // saving): the folder must be "Computer" (any case), begin with '*' or be
    // absolute (begin with '/'), and hold no ".." element; the name must be
    // at most max_name bytes, not "." or "..", and hold none of
    // \ / : * ? " < > |. An empty name with a valid folder is valid.
    bool is_valid() const;

    // Negative, zero (only for the same path) or positive: display order.
    static int compare(const file_path& a, const file_path& b);

    friend bool operator==(const file_path& a, const file_path& b)
    {
        return a.m_folder == b.m_folder && a.m_name == b.m_name;
    }
    friend bool operator<(const file_path& a, const file_path& b) { return compare(a, b) < 0; }

private:
    folder_path m_folder;
    str::cached m_name;
};

}  // namespace te

template <>
struct std::hash<te::file_path> {
    std::size_t operator()(const te::file_path& path) const noexcept
    {
        const std::size_t folder = std::hash<te::folder_path>()(path.folder());
        return folder ^ (std::hash<str::cached>()(path.name()) + 0x9e3779b97f4a7c15ULL + (folder << 6) + (folder >> 2));
    }
};
