// Fuzz target: the file lists other programs put on the clipboard or drop
// (text/uri-list, GNOME's copied files). Arbitrary bytes must never crash
// the readers, and every path they accept must be absolute and in normal
// form.
#include "foundation/uri_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(const str::uri_paths& list)
{
    for (const std::string& path : list.paths) {
        const bool normal = !path.empty() && path.front() == '/' && (path.size() == 1 || path.back() != '/') &&
                            path.find("//") == std::string::npos && path.find('\0') == std::string::npos;
        if (!normal)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(str::parse_uri_list(text));
    check(str::parse_copied_files(text).files);
    return 0;
}
