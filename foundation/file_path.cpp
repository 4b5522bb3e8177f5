// foundation/file_path.cpp: splitting, derived names, temporary files and
// the validity test of paths about to be created.
#include "foundation/file_path.h"

#include "foundation/path_traits.h"
#include "foundation/text.h"
#include "platform/file_system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace te {
namespace {

// Splits path texts into a folder and an interned name, joins them again and derives new paths
// from them. The constructors that take text check for NUL bytes before setting either member, so
// a rejected text leaves the empty path. Deriving a name works on a string copy, which is interned
// only at the end, so existing paths never change. Temporary files combine a process-wide counter
// with exclusive creation on disk, and the creation has the last word on whether a name is free.
constexpr std::string_view temp_prefix = "tessavorin_";
constexpr std::string_view forbidden_name_bytes = "\\/:*?\"<>|";
constexpr int temp_name_attempts = 100;

// A NUL byte would cut the interned text short and so name another file.
bool has_nul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Where the name of a full path text begins (name splitting rule).
std::size_t name_start(std::string_view text)
{
    // Scans from the end for a '/' followed by another byte. In "/photos/a.jpg" that is the '/' at
    // 7, giving 8. A match gives at least 1, so 0 always means that there is no folder part.
    for (std::size_t i = text.size(); i >= 2; --i)
        if (text[i - 2] == '/' && text[i - 1] != '/')
            return i - 1;
    return 0;
}

// "tessavorin_" and the counter's eight bytes, least significant first,
// each as two upper-case hex digits.
std::string temp_name(std::uint64_t counter)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string name(temp_prefix);
    for (int byte = 0; byte < 8; ++byte) {
        // Counter 0x1A2B gives 2B, then 1A, then six times 00.
        const unsigned value = (counter >> (8 * byte)) & 0xFF;
        name += digits[value >> 4];
        name += digits[value & 0xF];
    }
    return name;
}

std::uint64_t next_temp_counter()
{
    // The start value is taken once, on the first call. The atomic increment then hands concurrent
    // callers different numbers.
    static std::atomic<std::uint64_t> counter{static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count())};
    return counter.fetch_add(1) + 1;
}

void append_extension(std::string& name, std::string_view extension)
{
    if (extension.empty())
        return;
    // "jpg" and ".jpg" therefore both append ".jpg".
    if (extension.front() != '.')
        name += '.';
    name += extension;
}

bool has_parent_element(std::string_view text)
{
    while (!text.empty()) {
        const auto slash = text.find('/');
        // Whole elements are compared, so "/a/../b" is caught while "/a..b" passes. Without a
        // further '/', substr takes the rest of the text, which covers a ".." at the end.
        if (text.substr(0, slash) == "..")
            return true;
        if (slash == std::string_view::npos)
            return false;
        text.remove_prefix(slash + 1);
    }
    return false;
}

bool is_valid_folder(folder_path folder)
{
    const std::string_view text = folder.text().range().view();
    // The empty test also guards the call of front below.
    if (text.empty() || has_parent_element(text))
        return false;
    return text.front() == '/' || text.front() == '*' || str::icmp(folder.c_str(), "Computer") == 0;
}

bool is_valid_name(std::string_view name)
{
    return name.size() <= max_name && name != "." && name != ".."
           && name.find_first_of(forbidden_name_bytes) == std::string_view::npos;
}

// `folder` and `name` joined as text (a bare name when the folder is empty).
std::string join(folder_path folder, std::string_view name)
{
    // Unlike file_path::str, this puts no '/' before the name when the folder is empty, so
    // splitting the result again gives an empty folder.
    std::string text = folder.str();
    if (!text.empty() && text.back() != '/')
        text += '/';
    text += name;
    return text;
}

}  // namespace

std::size_t find_extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    // Only the last '.' counts: "a.tar.gz" has the extension ".gz", and "v1.2 final" has none
    // because a space follows its last '.'.
    if (dot == std::string_view::npos || name.find_first_of(" /", dot + 1) != std::string_view::npos)
        return std::string_view::npos;
    return dot;
}

file_path::file_path(std::string_view text)
{
    if (has_nul(text))
        return;
    const std::size_t start = name_start(text);
    const folder_path folder(text.substr(0, start));
    // A text without a folder part has start 0 and rightly gets an empty folder; only a folder
    // part that came out empty is a failure.
    if (start > 0 && folder.is_empty())
        return;  // the folder broke its limits
    m_folder = folder;
    m_name = str::string_pool::instance().intern(text.substr(start));
}

file_path::file_path(folder_path folder, std::string_view name)
{
    if (has_nul(name))
        return;
    m_folder = folder;
    m_name = str::string_pool::instance().intern(name);
}

file_path file_path::of_interned(folder_path folder, str::cached name)
{
    file_path path;
    path.m_folder = folder;
    path.m_name = name;
    return path;
}

file_path::file_path(folder_path folder, std::string_view name, std::string_view extension)
{
    if (has_nul(name) || has_nul(extension))
        return;
    // When there is no extension, find_extension gives npos and substr keeps the whole name.
    // "a.jpg" with "png" becomes "a.png".
    std::string renamed(name.substr(0, find_extension(name)));
    append_extension(renamed, extension);
    m_folder = folder;
    m_name = str::string_pool::instance().intern(renamed.size() > max_name ? name : std::string_view(renamed));
}

std::string file_path::str() const
{
    std::string text = m_folder.str();
    if (text.empty() || text.back() != '/')
        text += '/';
    text += m_name.c_str();
    return text;
}

file_path file_path::without_extension() const
{
    return file_path(m_folder, m_name.range().view(), {});
}

file_path file_path::replace_stem(std::string_view stem) const
{
    const std::string_view name = m_name.range().view();
    // Not find_extension: a space after the '.' doesn't matter here, so "a.b c" keeps ".b c".
    const auto dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    if (stem.size() > max_name || extension.size() > max_name)
        return *this;
    std::string renamed(stem);
    renamed += extension;
    // Joined and split again: in "/p", the stem "b/c" for "a.jpg" gives the folder "/p/b" and the
    // name "c.jpg".
    const file_path result(join(m_folder, renamed));
    // A folder that became empty although this path has one shows that the new text was rejected.
    if (result.m_name.range().size() > max_name || (result.m_folder.is_empty() && !m_folder.is_empty()))
        return *this;
    return result;
}

file_path file_path::temp(std::string_view extension)
{
    const std::string& folder_text = platform::run_temp_folder();
    if (folder_text.empty())
        return {};
    const folder_path folder(folder_text);
    for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
        std::string name = temp_name(next_temp_counter());
        append_extension(name, extension);
        if (name.size() > max_name)
            return {};
        // Creating the file is itself the test for a free name; a separate check beforehand would
        // leave a gap in which another process could take it.
        const platform::io_result made = platform::create_new_file(join(folder, name));
        if (made)
            return file_path(folder, name);
        // Only a name already taken is worth another counter value; other errors end the search at
        // once.
        if (made.error != EEXIST)
            return {};
    }
    return {};
}

bool file_path::is_valid() const
{
    return is_valid_folder(m_folder) && is_valid_name(m_name.range().view());
}

int file_path::compare(const file_path& a, const file_path& b)
{
    // The qualification is needed: inside this member, a plain compare would find
    // file_path::compare and hide the one for folders.
    const int folders = te::compare(a.m_folder, b.m_folder);
    if (folders != 0)
        return folders;
    // Interned names are equal when their pointers are, which saves the comparison of the texts.
    if (a.m_name == b.m_name)
        return 0;
    return platform::path_traits::compare_names(a.m_name.c_str(), b.m_name.c_str());
}

}  // namespace te
