// web/curl_library.cpp: libcurl opened with dlopen on first use, its
// functions resolved into one table and the library initialised.
#include "web/curl_library.h"

#include "foundation/error_log.h"

#include <cerrno>
#include <string>

namespace te::curl {
namespace {

// libcurl's global initialisation, once its functions are resolved.
platform::result<void> initialise(const detail::functions& table)
{
    const CURLcode started = table.curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK)
        return platform::result<void>::failure(EIO, "it did not initialise (code " + std::to_string(started) + ")");
    return platform::result<void>::success();
}

platform::library_functions<detail::functions, initialise> library(
    "libcurl.so.4", "libcurl could not be loaded: ", "a libcurl function",
    [](const std::string& error) { te::log_line(error); });

}  // namespace

bool load()
{
    return library.load();
}

std::string load_error()
{
    return library.load_error();
}

namespace detail {

const functions& with()
{
    return library.functions();
}

}  // namespace detail
}  // namespace te::curl
