// platform/path_parts.cpp: splitting a path text at its last '/'.
#include "platform/path_parts.h"

namespace platform {

// Both functions search backwards for one slash; the folder comes back as a copy, the name as a
// view into the caller's text.
std::string folder_of(std::string_view path, std::string_view no_folder)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string(no_folder);
    // For "/etc" the slash is at 0, so it is kept.
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string_view name_of(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
