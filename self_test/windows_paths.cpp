#include "self_test/windows_paths.h"

#include "platform/file_system.h"

#include <algorithm>

namespace te {
namespace {

struct path_translation {
    std::string_view windows;
    std::string (*linux_form)();
};

// Longest first: the first prefix that matches is taken.
const path_translation translations[] = {
    {"c:\\temp", [] { return platform::run_temp_folder(); }},
    {"c:\\windows", [] { return std::string("/usr"); }},
    {"c:\\", [] { return std::string("/"); }},
    {"c:/", [] { return std::string("/"); }},
};

// The rest of a path after its translated start: separators become '/';
// no '/' is doubled after a start that ends in one.
std::string rest_of(std::string_view rest, const std::string& start)
{
    std::string out(rest);
    std::replace(out.begin(), out.end(), '\\', '/');
    if (!start.empty() && start.back() == '/' && !out.empty() && out.front() == '/')
        out.erase(0, 1);
    return out;
}

}  // namespace

std::string linux_path(std::string_view windows_path)
{
    for (const path_translation& t : translations) {
        if (windows_path.substr(0, t.windows.size()) != t.windows)
            continue;
        const std::string start = t.linux_form();
        return start + rest_of(windows_path.substr(t.windows.size()), start);
    }
    return std::string(windows_path);
}

}  // namespace te
