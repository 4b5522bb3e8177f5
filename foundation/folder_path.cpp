// foundation/folder_path.cpp: normal form, derived folders and creation.
#include "foundation/folder_path.h"

#include "foundation/path_traits.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace te {
namespace {

// The invalid marker is tested apart from the directory bit, so its bits are never read as
// attributes. A file with this name gives false, which the creation code relies on.
bool is_directory(const std::string& text)
{
    const std::uint32_t attributes = platform::folder_attributes(text);
    return attributes != platform::invalid_file_attributes && (attributes & platform::attribute_directory) != 0;
}

}  // namespace

folder_path::folder_path(std::string_view text)
{
    // A refused text leaves m_text at its default, the empty folder. The length is that of the
    // text as given, before trailing slashes are removed.
    if (text.size() > max_folder_text || text.find('\0') != std::string_view::npos)
        return;
    // Stopping at one byte keeps the root: "/photos//" becomes "/photos", while "///" becomes "/".
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    m_text = str::string_pool::instance().intern(text);
}

folder_path folder_path::from_text(const char* text, std::ptrdiff_t length)
{
    if (!text)
        return {};
    return folder_path(length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length)));
}

folder_path folder_path::combine(std::string_view name) const
{
    if (name.empty())
        return *this;
    const std::string_view text = m_text.range().view();
    if (text.size() + 1 + name.size() > max_folder_text)
        return {};
    std::string joined(text);
    // An empty folder gets the '/' too, so combining it with "photos" gives "/photos".
    if ((text.empty() || text.back() != '/') && name.front() != '/')
        joined += '/';
    joined += name;
    return folder_path(joined);
}

folder_path folder_path::parent() const
{
    const std::string_view text = m_text.range().view();
    // A text without '/' has no parent to name; the empty result is what ends the climb in
    // create_all for a relative folder.
    if (text.find('/') == std::string_view::npos)
        return {};
    return folder_path(platform::folder_of(text));
}

bool folder_path::exists() const
{
    return !is_empty() && is_directory(str());
}

// Climbs from this folder to the nearest existing one, then creates what it passed in reverse.
// With only "/a" present, "/a/b/c" collects /a/b/c and /a/b, and makes /a/b first.
bool folder_path::create_all() const
{
    std::vector<folder_path> missing;
    for (folder_path at = *this; !at.exists(); at = at.parent()) {
        // The root is its own parent, so meeting the same folder twice means the climb can get no
        // higher; without this test the loop would not end.
        if (at.is_empty() || (!missing.empty() && at == missing.back()))
            return false;  // no parent left to stand on
        missing.push_back(at);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string text = it->str();
        const platform::io_result made = platform::create_folder(text);
        // Another thread or process may create the folder after the climb looked, so EEXIST counts
        // as success, but only when a directory has the name and not a file.
        if (!made && !(made.error == EEXIST && is_directory(text)))
            return false;
    }
    return true;
}

bool folder_path::ensure_exists() const
{
    // The first byte is tested before anything is created, so a relative text leaves the disk
    // untouched; the empty text has its NUL there and fails as well.
    return *m_text.c_str() == '/' && create_all();
}

int compare(folder_path a, folder_path b)
{
    return a == b ? 0 : platform::path_traits::compare_folders(a.c_str(), b.c_str());
}

bool operator<(folder_path a, folder_path b)
{
    return compare(a, b) < 0;
}

}  // namespace te
